#pragma once
// A numeric field with up and down buttons that takes no typed text. Each press of a button,
// and each up, down, page-up or page-down key, first proposes the value plus or minus its
// increment (ten for the page keys) to OnChanging; when that allows it the field takes the
// value and OnButtonClick runs with the direction. The mouse wheel does nothing.
#include <QDoubleSpinBox>

#include <functional>

class TSpinEdit : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    std::function<bool(double proposed)> OnChanging;
    std::function<void(bool down)> OnButtonClick;

    void stepBy(int steps) override;

protected:
    void wheelEvent(QWheelEvent* event) override;
};
