// SPDX-License-Identifier: MIT
#include "ui/combo_box.h"

#include <QLineEdit>
#include <QSize>

namespace kronvel {

TComboBox::TComboBox(const QString& text, const QStringList& items, QWidget* parent)
    : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);  // typing never adds to the list
  setCompleter(nullptr);                 // nor picks an item for the user
  addItems(items);
  for (int i = 0; i < count(); ++i) setItemData(i, QSize(0, kItemHeight), Qt::SizeHintRole);
  setCurrentIndex(-1);
  setEditText(text);
  lineEdit()->setCursorPosition(0);  // a text longer than the field shows its start

  // Typing deselects the item, as does any other change that makes the edit
  // text differ from the item's text: pasted, set by the program or through
  // the accessibility interface. Only choosing an item selects again.
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] { edited_ = true; });
  connect(this, &QComboBox::editTextChanged, this, [this](const QString& text) {
    if (text != itemText(currentIndex())) edited_ = true;
  });
  connect(this, &QComboBox::activated, this, [this] { edited_ = false; });
}

void TComboBox::SetItemIndex(int index) {
  edited_ = false;
  setCurrentIndex(index);
}

QString TComboBox::ItemText() const {
  const int index = ItemIndex();
  return index < 0 ? QString() : itemText(index);
}

}  // namespace kronvel
