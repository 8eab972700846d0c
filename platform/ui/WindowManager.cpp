#include "platform/ui/WindowManager.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>
#include <atomic>

#include "platform/ui/Cp1252.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/Wnd.h"

namespace {

std::atomic<CWindowManager*> g_instance{nullptr};

QEvent::Type PostedMessageType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

class PostedMessageEvent : public QEvent {
 public:
  PostedMessageEvent(HWND h, UINT m, WPARAM w, LPARAM l)
      : QEvent(PostedMessageType()), hwnd(h), message(m), wParam(w), lParam(l) {}
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Lives on the UI thread: receives posted messages, watches keys and focus.
class WindowHub : public QObject {
 public:
  explicit WindowHub(CWindowManager& mgr) : m_mgr(mgr) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
        type == QEvent::MouseButtonDblClick) {
      const QPoint p = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      m_mgr.NoteMousePosition(p.x(), p.y());
      return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    // A key event climbing from the focus widget to its parents was seen once.
    QWidget* focus = QApplication::focusWidget();
    if (focus && w != focus && w->isAncestorOf(focus)) return false;
    bool eaten = false;
    SafeCall("keyboard pre-translate", [&] { eaten = m_mgr.HandleKeyEvent(w, static_cast<QKeyEvent*>(event)); });
    return eaten;
  }

  void customEvent(QEvent* event) override {
    if (event->type() != PostedMessageType()) return;
    auto* e = static_cast<PostedMessageEvent*>(event);
    SafeCall("posted message", [&] { m_mgr.DeliverPosted(e->hwnd, e->message, e->wParam, e->lParam); });
  }

 private:
  CWindowManager& m_mgr;
};

bool InPopup(const QWidget* w) { return w && w->window() && w->window()->windowType() == Qt::Popup; }

}  // namespace

CWindowManager::CWindowManager() {
  auto* hub = new WindowHub(*this);
  m_hub = hub;
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    app->installEventFilter(hub);
    QObject::connect(app, &QApplication::focusChanged, hub, [this](QWidget*, QWidget* now) {
      SafeCall("focus change", [&] { HandleFocusChange(now); });
    });
  }
}

CWindowManager& CWindowManager::Instance() {
  CWindowManager* m = g_instance.load();
  if (!m) {
    static CWindowManager* created = new CWindowManager();  // lives as long as the process
    m = created;
    g_instance.store(m);
  }
  return *m;
}

CWindowManager* CWindowManager::Existing() { return g_instance.load(); }

bool CWindowManager::IsUiThread() const {
  return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

HWND CWindowManager::Register(CWnd* wnd, QWidget* widget) {
  HWND h;
  {
    std::lock_guard lock(m_mutex);
    h = reinterpret_cast<HWND>(m_nextHandle);
    m_nextHandle += 4;
    m_byHandle[h] = wnd;
    m_byWidget[widget] = h;
  }
  QObject::connect(widget, &QObject::destroyed, m_hub, [this, h] {
    CWnd* owner = nullptr;
    {
      std::lock_guard lock(m_mutex);
      auto it = m_byHandle.find(h);
      if (it == m_byHandle.end()) return;
      owner = it->second;
      m_byHandle.erase(it);
      for (auto w = m_byWidget.begin(); w != m_byWidget.end(); ++w) {
        if (w->second == h) {
          m_byWidget.erase(w);
          break;
        }
      }
    }
    owner->DetachAfterWidgetGone();
  });
  return h;
}

void CWindowManager::Rebind(HWND hWnd, CWnd* wnd) {
  std::lock_guard lock(m_mutex);
  auto it = m_byHandle.find(hWnd);
  if (it != m_byHandle.end()) it->second = wnd;
}

void CWindowManager::Unregister(HWND hWnd) {
  std::lock_guard lock(m_mutex);
  m_byHandle.erase(hWnd);
  for (auto w = m_byWidget.begin(); w != m_byWidget.end(); ++w) {
    if (w->second == hWnd) {
      m_byWidget.erase(w);
      break;
    }
  }
  if (m_trackedFocus == hWnd) m_trackedFocus = nullptr;
}

CWnd* CWindowManager::FromHandle(HWND hWnd) const {
  if (!hWnd) return nullptr;
  std::lock_guard lock(m_mutex);
  auto it = m_byHandle.find(hWnd);
  return it == m_byHandle.end() ? nullptr : it->second;
}

CWnd* CWindowManager::FromWidgetExact(const QObject* widget) const {
  std::lock_guard lock(m_mutex);
  auto it = m_byWidget.find(widget);
  if (it == m_byWidget.end()) return nullptr;
  auto h = m_byHandle.find(it->second);
  return h == m_byHandle.end() ? nullptr : h->second;
}

CWnd* CWindowManager::FromWidgetOrAncestor(const QWidget* widget) const {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (CWnd* c = FromWidgetExact(w)) return c;
  }
  return nullptr;
}

bool CWindowManager::IsLive(HWND hWnd) const {
  std::lock_guard lock(m_mutex);
  return m_byHandle.count(hWnd) != 0;
}

bool CWindowManager::Post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!hWnd || !IsLive(hWnd)) return false;
  QCoreApplication::postEvent(m_hub, new PostedMessageEvent(hWnd, message, wParam, lParam));
  return true;
}

UINT CWindowManager::RegisterMessage(const std::string& name) {
  std::lock_guard lock(m_mutex);
  auto it = m_registered.find(name);
  if (it != m_registered.end()) return it->second;
  const UINT id = 0xC000 + static_cast<UINT>(m_registered.size());
  if (id > 0xFFFF) return 0;
  m_registered.emplace(name, id);
  return id;
}

void CWindowManager::SetPreTranslateHook(std::function<bool(MSG*)> hook) { m_hook = std::move(hook); }

bool CWindowManager::PreTranslate(MSG* msg) {
  HWND h = msg->hwnd;
  while (CWnd* wnd = FromHandle(h)) {
    // The next window is taken first: a handler may destroy this one.
    CWnd* parent = wnd->GetWidget() && !wnd->GetWidget()->isWindow() ? wnd->GetParent() : nullptr;
    const HWND next = parent ? parent->m_hWnd : nullptr;
    BOOL eaten = FALSE;
    SafeCall("PreTranslateMessage", [&] { eaten = wnd->PreTranslateMessage(msg); });
    if (eaten) return true;
    h = next;
  }
  if (m_hook) {
    bool eaten = false;
    SafeCall("pre-translate hook", [&] { eaten = m_hook(msg); });
    return eaten;
  }
  return false;
}

bool CWindowManager::HandleKeyEvent(QWidget* receiver, QKeyEvent* event) {
  if (m_synthesizing || InPopup(receiver)) return false;
  CWnd* target = FromWidgetOrAncestor(receiver);
  if (!target) return false;
  const bool press = event->type() == QEvent::KeyPress;
  const UINT vk = QtKeyToVirtualKey(event->key(), event->modifiers());
  const bool alt = (event->modifiers() & Qt::AltModifier) && event->key() != Qt::Key_Alt;

  if (vk != 0) {
    MSG msg;
    msg.hwnd = target->m_hWnd;
    msg.message = press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    msg.wParam = vk;
    msg.lParam = 1 | (event->isAutoRepeat() ? (1 << 30) : 0) | (press ? 0 : (3 << 30));
    if (PreTranslate(&msg)) return true;
    if (msg.wParam != vk) {
      // A window exchanged the key: the widget gets the exchanged key instead.
      bool keypad = false;
      const int key = VirtualKeyToQtKey(static_cast<UINT>(msg.wParam), &keypad);
      Qt::KeyboardModifiers mods = event->modifiers();
      if (keypad) mods |= Qt::KeypadModifier;
      QKeyEvent replaced(event->type(), key, mods, QString(), event->isAutoRepeat());
      m_synthesizing = true;
      QCoreApplication::sendEvent(receiver, &replaced);
      m_synthesizing = false;
      return true;
    }
  }
  if (press && !event->text().isEmpty() && !alt) {
    const QString text = event->text();
    const unsigned char ch = UnicodeToCp1252(text.at(0).unicode());
    if (ch != 0 || text.at(0).unicode() == 0) {
      MSG msg;
      msg.hwnd = target->m_hWnd;
      msg.message = WM_CHAR;
      msg.wParam = ch;
      msg.lParam = 1;
      if (PreTranslate(&msg)) return true;
    }
  }
  return false;
}

void CWindowManager::HandleFocusChange(QWidget* now) {
  if (InPopup(now)) return;
  CWnd* newWnd = now ? FromWidgetOrAncestor(now) : nullptr;
  const HWND newH = newWnd ? newWnd->m_hWnd : nullptr;
  if (newH == m_trackedFocus) return;
  const HWND oldH = m_trackedFocus;
  m_trackedFocus = newH;
  if (CWnd* old = FromHandle(oldH)) old->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(newH));
  if (CWnd* cur = FromHandle(newH)) cur->SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(oldH));
}

void CWindowManager::DeliverPosted(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!FromHandle(hWnd)) return;
  MSG msg;
  msg.hwnd = hWnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  if (PreTranslate(&msg)) return;
  if (CWnd* wnd = FromHandle(hWnd)) wnd->SendMessage(msg.message, msg.wParam, msg.lParam);
}
