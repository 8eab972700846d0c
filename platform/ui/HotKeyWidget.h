#pragma once
// The Qt side of the hot-key field: records one key with its modifiers as the
// user presses it and shows it as "Ctrl + Shift + A".

#include <QLineEdit>
#include <functional>

class HotKeyWidget : public QLineEdit {
public:
    explicit HotKeyWidget(QWidget* parent);

    // Virtual key and HOTKEYF_* modifiers; 0, 0 for none.
    void SetHotKey(unsigned vk, unsigned modifiers);
    unsigned VirtualKey() const { return m_vk; }
    unsigned Modifiers() const { return m_modifiers; }
    static QString KeyName(unsigned vk, unsigned modifiers);
    std::function<void()> onUserChange;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    unsigned m_vk = 0;
    unsigned m_modifiers = 0;
};
