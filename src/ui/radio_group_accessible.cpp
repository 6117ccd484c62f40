// SPDX-License-Identifier: MIT
#include "ui/radio_group_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QList>
#include <QPair>

#include "ui/radio_button.h"

namespace kronvel {
namespace {

using Relations = QList<QPair<QAccessibleInterface*, QAccessible::Relation>>;

// Gives assistive technology an interface for each radio button and group box, and links the two
// in both directions. Qt asks the registered factory for an interface, and the factory picks the
// class by the object's type. Both directions rest on the button's Group() pointer: the button
// reads it directly, while the group keeps no list and searches its parent's children for buttons
// that point back to it.
QString WithoutMnemonic(QString text) {
  return text.remove(QLatin1Char('&'));
}

// The radio button as the platform's own interface presents it, and labelled
// by its group.
class RadioButtonAccessible final : public QAccessibleWidget {
 public:
  explicit RadioButtonAccessible(TRadioButton* button)
      : QAccessibleWidget(button, QAccessible::RadioButton) {}

  QString text(QAccessible::Text t) const override {
    // An accessible name set on the widget wins; the caption stands in only when there is none.
    if (t == QAccessible::Name && button()->accessibleName().isEmpty()) {
      return WithoutMnemonic(button()->text());
    }
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = button()->isChecked();
    return s;
  }
  Relations relations(QAccessible::Relation match) const override {
    Relations found = QAccessibleWidget::relations(match);
    // match is a set of flags, so it is tested by bit. Group() turns null once the group box is
    // destroyed, and the relation then drops out.
    if ((match & QAccessible::Label) && button()->Group()) {
      found.append({QAccessible::queryAccessibleInterface(button()->Group()), QAccessible::Label});
    }
    return found;
  }

  QStringList actionNames() const override {
    return QStringList{pressAction(), toggleAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (!button()->isEnabled()) return;
    if (action == pressAction() || action == toggleAction()) {
      // Going through click() means that checking an unchecked button this way also moves the Tab
      // stop and runs OnClick.
      button()->click();  // a radio button is checked by a click, never unchecked
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  TRadioButton* button() const { return static_cast<TRadioButton*>(widget()); }
};

// The group that frames radio buttons of its window: the label of each.
class RadioGroupAccessible final : public QAccessibleWidget {
 public:
  explicit RadioGroupAccessible(TRadioGroup* group)
      : QAccessibleWidget(group, QAccessible::Grouping) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && group()->accessibleName().isEmpty()) {
      return WithoutMnemonic(group()->title());
    }
    return QAccessibleWidget::text(t);
  }
  Relations relations(QAccessible::Relation match) const override {
    Relations found = QAccessibleWidget::relations(match);
    if ((match & QAccessible::Labelled) && group()->parentWidget()) {
      // Searched afresh at each request, so a later SetGroup needs no notice here. Only direct
      // children of the group's parent are found; a button nested deeper is not listed.
      for (TRadioButton* button :
           group()->parentWidget()->findChildren<TRadioButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->Group() == group()) {
          found.append({QAccessible::queryAccessibleInterface(button), QAccessible::Labelled});
        }
      }
    }
    return found;
  }

 private:
  TRadioGroup* group() const { return static_cast<TRadioGroup*>(widget()); }
};

QAccessibleInterface* RadioGroupFactory(const QString&, QObject* object) {
  if (auto* button = qobject_cast<TRadioButton*>(object)) return new RadioButtonAccessible(button);
  if (auto* group = qobject_cast<TRadioGroup*>(object)) return new RadioGroupAccessible(group);
  // Null tells Qt that this factory has nothing for the object, so other widgets keep their usual
  // interfaces.
  return nullptr;
}

}  // namespace

void InstallRadioGroupAccessibility() {
  // Every TRadioButton constructor calls this; the static's initialiser runs on the first call
  // alone.
  static const bool installed = [] {
    QAccessible::installFactory(RadioGroupFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace kronvel
