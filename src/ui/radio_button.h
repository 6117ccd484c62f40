#pragma once

#include <QRadioButton>
#include <functional>

namespace kronvel {

// A radio button whose check, by the user or by the program, goes through one
// path: checking an unchecked button unchecks its siblings (the radio buttons
// of the same parent) and then runs OnClick. Checking a checked button and
// unchecking never run it. It is drawn flat until Ctl3D is set.
class TRadioButton : public QRadioButton {
  Q_OBJECT

 public:
  explicit TRadioButton(const QString& caption, QWidget* parent = nullptr);

  std::function<void()> OnClick;

  bool Checked() const { return isChecked(); }
  void SetChecked(bool checked) { setChecked(checked); }

  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool ctl3D);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool ctl3D_ = false;
};

}  // namespace kronvel
