#pragma once
// The Qt combo box of a CComboBox: reports its list opening and closing.

#include <QComboBox>

class ComboWidget : public QComboBox {
public:
    explicit ComboWidget(QWidget* parent) : QComboBox(parent) {}
    void showPopup() override;
    void hidePopup() override;
};
