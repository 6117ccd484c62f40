// SPDX-License-Identifier: MIT
#include "ui/cmos_view.h"

#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>
#include <utility>

#include "ui/help_requests.h"

namespace kronvel {
namespace {

// Shows a real-time clock's CMOS bytes as a fixed table of hex cells and marks those that differ
// from the previous reading. The constructor builds the headers, one item per byte, the legend and
// the buttons, then makes the first refresh itself. Each refresh takes one snapshot through the
// callback, compares it with the kept one, restyles each cell and keeps the new snapshot for next
// time. Names come from a single lookup that depends on the century mode, so legend, tints and
// tooltips agree.
constexpr int kRows = rtc::kCmosSize / kCmosBytesPerRow;
// A named byte is tinted; one that changed is bold on a stronger tint.
const QColor kNamedTint{0xE4, 0xEC, 0xF7};
const QColor kChangedTint{0xFF, 0xE0, 0x80};

// `digits` is a minimum width, padded with zeros: Hex(10, 2) gives "0A". The number is formatted
// in lower case, hence the toUpper.
QString Hex(unsigned value, int digits) {
  return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

QString LegendText(CenturyMode century) {
  QStringList named;
  for (unsigned index = 0; index < rtc::kCmosSize; ++index) {
    const QString name = CmosByteName(static_cast<uint8_t>(index), century);
    if (!name.isEmpty()) named << QStringLiteral("%1h %2").arg(Hex(index, 2), name);
  }
  return QStringLiteral("Labelled (tinted): %1. Bold: changed since the last second.")
      .arg(named.join(QStringLiteral(", ")));
}

}  // namespace

// The clock and status registers are matched first, so they keep their names in every century
// mode; only the bytes after them depend on `century`.
QString CmosByteName(uint8_t index, CenturyMode century) {
  switch (index) {
    case rtc::kSeconds:
      return QStringLiteral("seconds");
    case rtc::kSecondsAlarm:
      return QStringLiteral("seconds alarm");
    case rtc::kMinutes:
      return QStringLiteral("minutes");
    case rtc::kMinutesAlarm:
      return QStringLiteral("minutes alarm");
    case rtc::kHours:
      return QStringLiteral("hours");
    case rtc::kHoursAlarm:
      return QStringLiteral("hours alarm");
    case rtc::kDayOfWeek:
      return QStringLiteral("day of the week");
    case rtc::kDayOfMonth:
      return QStringLiteral("day of the month");
    case rtc::kMonth:
      return QStringLiteral("month");
    case rtc::kYear:
      return QStringLiteral("year");
    case rtc::kRegA:
      return QStringLiteral("status A");
    case rtc::kRegB:
      return QStringLiteral("status B");
    case rtc::kRegC:
      return QStringLiteral("status C");
    case rtc::kRegD:
      return QStringLiteral("status D");
    default:
      break;
  }
  if (index == CenturyByteOf(century)) {
    return century == CenturyMode::kCounter ? QStringLiteral("century (the chip's counter)")
                                            : QStringLiteral("century");
  }
  // In the other modes these two bytes get no name, and so neither a tint nor a place in the
  // legend.
  if (century == CenturyMode::kRam37h) {
    if (index == rtc::kConfigChecksumHigh) return QStringLiteral("checksum, high byte");
    if (index == rtc::kConfigChecksumLow) return QStringLiteral("checksum, low byte");
  }
  return {};
}

// `previous` goes straight into `shown_`, so the constructor's own refresh already compares
// against it. `read` is called before the constructor returns and must be usable by then.
TCmosView::TCmosView(Read read, CenturyMode century, std::optional<CmosBytes> previous,
                     QWidget* owner)
    : QDialog(owner), read_(std::move(read)), century_(century), shown_(std::move(previous)) {
  setObjectName(QStringLiteral("CmosView"));
  setWindowTitle(QStringLiteral("CMOS Bytes"));
  setModal(false);
  setAccessibleName(QStringLiteral("CMOS Bytes"));

  Bytes = new QTableWidget(kRows, kCmosBytesPerRow, this);
  Bytes->setObjectName(QStringLiteral("CmosBytes"));
  Bytes->setAccessibleName(QStringLiteral("CMOS bytes of the real-time clock, in hex"));
  Bytes->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Bytes->setSelectionMode(QAbstractItemView::NoSelection);
  Bytes->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  QStringList columns;
  // A cell's index is its row header plus its column header: row 30, column 7 is byte 37h.
  for (int col = 0; col < kCmosBytesPerRow; ++col) columns << Hex(static_cast<unsigned>(col), 1);
  QStringList rows;
  for (int row = 0; row < kRows; ++row) {
    rows << Hex(static_cast<unsigned>(row * kCmosBytesPerRow), 2);
  }
  Bytes->setHorizontalHeaderLabels(columns);
  Bytes->setVerticalHeaderLabels(rows);
  // Measured after the fixed font is set, since the cell width follows from it: three digits' room
  // for a two-digit value.
  const int cell = Bytes->fontMetrics().horizontalAdvance(QStringLiteral("000"));
  Bytes->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  Bytes->horizontalHeader()->setDefaultSectionSize(cell + 8);
  Bytes->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  Bytes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Bytes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Refresh fetches these items without a null check, so every index needs one here. Byte 37h (55)
  // goes to row 3, column 7. The table owns the items.
  for (int index = 0; index < rtc::kCmosSize; ++index) {
    auto* item = new QTableWidgetItem;
    item->setTextAlignment(Qt::AlignCenter);
    Bytes->setItem(index / kCmosBytesPerRow, index % kCmosBytesPerRow, item);
  }
  // The whole grid in view, without scrolling.
  Bytes->resizeRowsToContents();
  // Computed from the header labels and row heights set above. With both scroll bars off, a size
  // too small would put cells out of reach.
  int width = Bytes->verticalHeader()->sizeHint().width() + 2 * Bytes->frameWidth();
  for (int col = 0; col < kCmosBytesPerRow; ++col) width += Bytes->columnWidth(col);
  int height = Bytes->horizontalHeader()->sizeHint().height() + 2 * Bytes->frameWidth();
  for (int row = 0; row < kRows; ++row) height += Bytes->rowHeight(row);
  Bytes->setFixedSize(width, height);

  Legend = new QLabel(LegendText(century_), this);
  Legend->setObjectName(QStringLiteral("CmosLegend"));
  Legend->setWordWrap(true);
  Legend->setMaximumWidth(width);
  ChangeCount = new QLabel(this);
  ChangeCount->setObjectName(QStringLiteral("CmosChangeCount"));

  CloseButton = new QPushButton(QStringLiteral("Close"), this);
  HelpButton = new QPushButton(QStringLiteral("&Help"), this);
  // Push buttons in a dialog are auto-default; with Help taken out, Enter presses Close.
  HelpButton->setAutoDefault(false);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpButton, &QPushButton::clicked, this, [] { OpenHelpTopic(kCmosBytesHelpTopic); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ChangeCount, 1);
  buttons->addWidget(CloseButton);
  buttons->addWidget(HelpButton);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Bytes);
  layout->addWidget(Legend);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Must come last: it writes to the table's items and to ChangeCount.
  Refresh();
}

void TCmosView::Refresh() {
  const CmosBytes bytes = read_();
  int count = 0;
  for (int index = 0; index < rtc::kCmosSize; ++index) {
    const auto at = static_cast<size_t>(index);
    // With no earlier snapshot nothing counts as changed. A mark lasts one refresh: a byte going
    // from 58h to 59h is marked, and unmarked next time if it still reads 59h.
    changed_[at] = shown_ && (*shown_)[at] != bytes[at];
    count += changed_[at] ? 1 : 0;
    QTableWidgetItem* item = Bytes->item(index / kCmosBytesPerRow, index % kCmosBytesPerRow);
    const QString value = Hex(bytes[at], 2);
    const QString name = CmosByteName(static_cast<uint8_t>(index), century_);
    const QString where = Hex(static_cast<unsigned>(index), 2) + QLatin1Char('h');
    QString described = name.isEmpty() ? QStringLiteral("%1: %2h").arg(where, value)
                                       : QStringLiteral("%1, %2: %3h").arg(where, name, value);
    if (changed_[at]) described += QStringLiteral(", changed");
    item->setText(value);
    item->setToolTip(described);
    // Gives assistive tools the full description instead of the bare hex value, including the
    // change that is otherwise shown only by style.
    item->setData(Qt::AccessibleTextRole, described);
    QFont font = item->font();
    font.setBold(changed_[at]);
    item->setFont(font);
    // A change outranks a name, so a named byte loses its usual tint for the refresh in which it
    // changed.
    if (changed_[at]) {
      item->setBackground(kChangedTint);
    } else if (!name.isEmpty()) {
      item->setBackground(kNamedTint);
    } else {
      // The empty brush clears the tint left by an earlier change; items keep their style between
      // refreshes.
      item->setBackground(QBrush());
    }
  }
  // Replaced only after the loop, which still compares against the old snapshot.
  shown_ = bytes;
  ChangeCount->setText(count == 1 ? QStringLiteral("1 byte changed")
                                  : QStringLiteral("%1 bytes changed").arg(count));
}

void TCmosView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    OpenHelpTopic(kCmosBytesHelpTopic);
    return;
  }
  QDialog::keyPressEvent(event);  // Esc closes it
}

}  // namespace kronvel
