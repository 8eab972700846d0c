#pragma once
// The Qt side of the IPv4 address control: four fields of 0..255 separated by
// dots. Typing three digits or a dot moves to the next field.

#include <QWidget>
#include <array>
#include <functional>

class QLineEdit;

class IpAddressWidget : public QWidget {
public:
    explicit IpAddressWidget(QWidget* parent);

    // Fields as numbers, -1 for a blank field.
    std::array<int, 4> Fields() const;
    void SetFields(const std::array<int, 4>& fields);
    void SetFieldRange(int field, int low, int high);
    void FocusField(int field);
    QLineEdit* Field(int field) const { return m_fields[static_cast<std::size_t>(field)]; }
    // Called after the user changed a field (field index, new value or -1).
    std::function<void(int, int)> onUserEdit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ClampField(int field);
    std::array<QLineEdit*, 4> m_fields{};
    std::array<std::pair<int, int>, 4> m_ranges{};
};
