// SPDX-License-Identifier: MIT
// Every caption of the main window, the About box and the power-manager
// warning fits its control at the layout's size, in the font the control
// draws it with and in the style the program runs with: measured with the font
// metrics against the room the style leaves beside a check box's or radio
// button's indicator, inside a button's bevel or a combo box's edit field.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <memory>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "recording_pc.h"
#include "ui/about_box.h"
#include "ui/confirm_dialog.h"
#include "ui/rollover_simulation.h"
#include "ui/string_grid.h"

namespace kronvel {
namespace {

// The style app/main.cpp sets, for the length of one test.
class ProgramStyle {
 public:
  ProgramStyle() : before_(QApplication::style()->name()) {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
  }
  ~ProgramStyle() { QApplication::setStyle(QStyleFactory::create(before_)); }
  ProgramStyle(const ProgramStyle&) = delete;
  ProgramStyle& operator=(const ProgramStyle&) = delete;

 private:
  QString before_;
};

std::string Name(const QWidget* widget, const QString& caption) {
  return (widget->objectName().isEmpty() ? caption : widget->objectName()).toStdString();
}

int Advance(const QWidget* widget, const QString& text) {
  QString shown = text;
  shown.remove(QLatin1Char('&'));  // a mnemonic's marker is not drawn
  return widget->fontMetrics().horizontalAdvance(shown);
}

// The width the style gives the caption, and the caption's own width.
struct Fit {
  std::string what;
  int room;
  int needed;
};

template <typename Button>
Fit ButtonFit(Button* button, QStyle::SubElement contents) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  const QRect room = button->style()->subElementRect(contents, &option, button);
  return {Name(button, button->text()), room.width(), Advance(button, button->text())};
}

void Collect(QWidget* window, std::vector<Fit>& fits) {
  for (auto* box : window->findChildren<QCheckBox*>()) {
    fits.push_back(ButtonFit(box, QStyle::SE_CheckBoxContents));
  }
  for (auto* radio : window->findChildren<QRadioButton*>()) {
    fits.push_back(ButtonFit(radio, QStyle::SE_RadioButtonContents));
  }
  for (auto* button : window->findChildren<QPushButton*>()) {
    Fit fit = ButtonFit(button, QStyle::SE_PushButtonContents);
    if (!button->icon().isNull()) fit.needed += button->iconSize().width();
    fits.push_back(fit);
  }
  for (auto* label : window->findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;  // a picture
    fits.push_back(
        {Name(label, label->text()), label->contentsRect().width(), Advance(label, label->text())});
  }
  for (auto* group : window->findChildren<QGroupBox*>()) {
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect frame = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                       QStyle::SC_GroupBoxFrame, group);
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                       QStyle::SC_GroupBoxLabel, group);
    fits.push_back({group->objectName().toStdString(), frame.right() - label.left(),
                    Advance(group, group->title())});
  }
  for (auto* combo : window->findChildren<QComboBox*>()) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, combo);
    for (int i = 0; i < combo->count(); ++i) {
      fits.push_back(
          {combo->objectName().toStdString() + " \"" + combo->itemText(i).toStdString() + "\"",
           field.width(), Advance(combo, combo->itemText(i))});
    }
  }
  for (auto* grid : window->findChildren<TStringGrid*>()) {
    for (int col = 0; col < grid->ColCount(); ++col) {
      for (int row = 0; row < grid->RowCount() + 1; ++row) {
        const QString title = grid->Cells(col, row);
        if (title.isEmpty() || (col != 0 && row != 0)) continue;
        fits.push_back({grid->objectName().toStdString() + " \"" + title.toStdString() + "\"",
                        grid->DefaultColWidth() - 2, Advance(grid, title)});
      }
    }
  }
}

TEST(CaptionFitTest, EveryCaptionFitsItsControl) {
  ProgramStyle style;
  RecordingPc pc;
  testing::Form form(pc);
  form->FormPaint();  // the grids' titles
  TAboutBox about;
  TConfirmDialog warning(kPowerWarning, nullptr);
  warning.adjustSize();

  std::vector<Fit> fits;
  for (QWidget* window : std::initializer_list<QWidget*>{&*form, &about, &warning}) {
    Collect(window, fits);
  }
  ASSERT_GT(fits.size(), 20u);
  for (const Fit& fit : fits) {
    EXPECT_LE(fit.needed, fit.room) << fit.what << ": the caption needs " << fit.needed
                                    << " pixels, the control leaves " << fit.room;
  }
}

}  // namespace
}  // namespace kronvel
