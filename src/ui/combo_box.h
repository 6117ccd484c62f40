// SPDX-License-Identifier: MIT
#pragma once

#include <QComboBox>
#include <QStringList>

namespace kronvel {

// An editable combo box with a drop-down list, read the classic way: ItemIndex
// is the selected list item, or -1 as soon as the edit field's text is changed
// away from it, however; ItemText is that item's text, empty when none is
// selected. The edited text itself is never taken as a choice.
class TComboBox : public QComboBox {
  Q_OBJECT

 public:
  static constexpr int kItemHeight = 16;

  TComboBox(const QString& text, const QStringList& items, QWidget* parent = nullptr);

  int ItemIndex() const { return edited_ ? -1 : currentIndex(); }
  void SetItemIndex(int index);
  QString ItemText() const;

 private:
  bool edited_ = false;
};

}  // namespace kronvel
