// SPDX-License-Identifier: MIT
#include "ui/bios_setup_dialog.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "ui/dialog_buttons.h"

namespace kronvel {
namespace {

// Four digits of year: two of the century byte, two of the year register.
const QDate kFirstDate(1000, 1, 1);
const QDate kLastDate(9999, 12, 31);

// Plain dates and times, no time zone: what the clock's registers hold.
QDateTime ToQt(TBiosSetupDialog::LocalSeconds value) {
  using namespace std::chrono;
  // Rounds down rather than toward zero, which matters before 1970. An hour before the epoch
  // becomes day -1 at 23:00; truncation would give day 0 and a time of minus one hour.
  const local_days day = floor<days>(value);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{value - day};
  return QDateTime(
      QDate(static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
            static_cast<int>(unsigned(date.day()))),
      QTime(static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
            static_cast<int>(time.seconds().count())),
      Qt::UTC);
}

// The inverse of ToQt for whole seconds; milliseconds are dropped. The value must be valid,
// because its fields go into the calendar types unchecked.
TBiosSetupDialog::LocalSeconds FromQt(const QDateTime& value) {
  using namespace std::chrono;
  const QDate d = value.date();
  const QTime t = value.time();
  return local_days{year{d.year()} / month(static_cast<unsigned>(d.month())) /
                    day(static_cast<unsigned>(d.day()))} +
         hours{t.hour()} + minutes{t.minute()} + seconds{t.second()};
}

}  // namespace

TBiosSetupDialog::TBiosSetupDialog(LocalSeconds start, Refusal refusal, std::function<void()> help,
                                   QWidget* owner)
    : QDialog(owner), refusal_(std::move(refusal)) {
  setObjectName(QStringLiteral("BiosSetupDialog"));
  setWindowTitle(QStringLiteral("BIOS Setup"));
  setModal(true);

  auto* text = new QLabel(QStringLiteral("&Date and time of the real-time clock:"), this);
  DateTime = new QDateTimeEdit(this);
  DateTime->setObjectName(QStringLiteral("SetupDateTime"));
  // Matches the UTC values ToQt makes, so no zone offset or daylight-saving gap can shift or rule
  // out a time.
  DateTime->setTimeSpec(Qt::UTC);
  DateTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  DateTime->setDateRange(kFirstDate, kLastDate);
  DateTime->setAccessibleName(QStringLiteral("Date and time of the real-time clock"));
  // With the buddy set, the label's mnemonic, Alt+D, moves the focus to the date field.
  text->setBuddy(DateTime);
  SetChosen(start);

  const DialogButtons buttons = MakeDialogButtons(*this, QStringLiteral("Set"), std::move(help));
  OkButton = buttons.ok;
  CancelButton = buttons.cancel;
  HelpButton = buttons.help;
  // Connected to TryAccept rather than accept, so that a refused date can keep the dialog open.
  connect(OkButton, &QPushButton::clicked, this, &TBiosSetupDialog::TryAccept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(DateTime);
  layout->addLayout(buttons.row);
  // Holds the dialog at its layout's preferred size, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

TBiosSetupDialog::LocalSeconds TBiosSetupDialog::Chosen() const {
  return FromQt(DateTime->dateTime());
}

void TBiosSetupDialog::SetChosen(LocalSeconds value) {
  DateTime->setDateTime(ToQt(value));
}

// An empty refusal_ means any date is accepted, and it is tested first because calling an empty
// std::function throws. A returned text is shown and the dialog stays open with the entry intact;
// nullopt lets it close as accepted.
void TBiosSetupDialog::TryAccept() {
  if (refusal_) {
    if (const auto refused = refusal_(Chosen())) return ShowSetupRefusal(this, *refused);
  }
  accept();
}

// Blocks until the message is dismissed. It needs only an owner and a text, so it also works
// without the setup dialog.
void ShowSetupRefusal(QWidget* owner, const std::string& refusal) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("BIOS Setup"),
                  QString::fromStdString(refusal), QMessageBox::Ok, owner);
  box.setObjectName(QStringLiteral("SetupRefusal"));
  box.exec();
}

std::optional<TBiosSetupDialog::LocalSeconds> AskSetupDateTime(QWidget* owner,
                                                               TBiosSetupDialog::LocalSeconds start,
                                                               TBiosSetupDialog::Refusal refusal,
                                                               std::function<void()> help) {
  TBiosSetupDialog dialog(start, std::move(refusal), std::move(help), owner);
  // Cancelling or closing the dialog gives nullopt, so the caller can tell it from confirming an
  // unchanged start.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Chosen();
}

}  // namespace kronvel
