/*
 * Keeps every loaded form in a table keyed by its window handle, which the window procedure, the
 * taskbar queries and RunForms all consult. Load creates a hidden window owned by a shared hidden
 * application window, registers the form there and makes its controls' peers. Teardown undoes this
 * in reverse and quits the running loop once the table is empty. Unload passes through
 * onQueryUnload and onUnload before teardown, while Discard and the destructor go straight to it.
 * The taskbar title, icon and close target depend on whether the form's owner carries
 * WS_EX_APPWINDOW.
 */
#include "ui/Form.h"

#include "msgloop/MessageLoop.h"
#include "msgloop/TerminationSignals.h"
#include "ui/Menu.h"
#include "ui/Toolkit.h"
#include "ui/Windows.h"

#include <QEventLoop>
#include <algorithm>
#include <csignal>
#include <map>
#include <optional>

namespace win::ui {

namespace {

constexpr const char* kFormClass = "ZqForm";
constexpr const char* kApplicationClass = "ZqApplication";

// A function-local static, so the table exists on first use whichever code reaches it first.
std::map<HWND, Form*>& formsByWindow() {
    static std::map<HWND, Form*> forms;
    return forms;
}

// The loop of the innermost RunForms; null when none runs, so a teardown outside RunForms quits
// nothing.
QEventLoop* runningLoop = nullptr;

// Forms route the messages that concern them; everything else is the default's.
LRESULT FormWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before the form enters the table, or after teardown removed it, find no
    // form and get the default handling.
    Form* form = detail::formOfWindow(window);
    if (form) {
        switch (message) {
        case WM_CLOSE:
            // Closing goes through Unload, so onQueryUnload and onUnload may cancel it; returning
            // 0 keeps the default handler from destroying the window.
            form->Unload(UnloadMode::ControlMenu);
            return 0;
        case WM_GETICON:
            return static_cast<LRESULT>(IconHandle(form->Icon()));
        default:
            break;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The hidden window that owns every form at first, as a program's forms are owned.
HWND applicationWindow() {
    // Kept across calls and remade once the window has been destroyed; the call also registers the
    // form class, which is why Load fetches this window before creating its own.
    static HWND window = 0;
    if (window && IsWindow(window))
        return window;
    WNDCLASSA forms{};
    forms.lpfnWndProc = FormWindowProc;
    forms.hInstance = GetModuleHandleA(nullptr);
    forms.lpszClassName = kFormClass;
    RegisterClassA(&forms);
    WNDCLASSA application{};
    application.lpfnWndProc = DefWindowProcA;
    application.hInstance = GetModuleHandleA(nullptr);
    application.lpszClassName = kApplicationClass;
    RegisterClassA(&application);
    window = CreateWindowExA(0, kApplicationClass, "", WS_POPUP, 0, 0, 0, 0, 0, 0,
                             GetModuleHandleA(nullptr), nullptr);
    return window;
}

// As a process manager's close: every form still loaded is asked to unload.
void unloadForTaskManager() {
    // Copied first because each Unload erases its form from the table, which would invalidate an
    // iterator over it.
    std::vector<Form*> forms;
    for (const auto& [window, form] : formsByWindow())
        forms.push_back(form);
    for (Form* form : forms) {
        const auto& loaded = formsByWindow();
        // A form destroyed or unloaded by an earlier form's handlers has left the table and is
        // skipped.
        if (std::any_of(loaded.begin(), loaded.end(),
                        [form](const auto& entry) { return entry.second == form; }))
            form->Unload(UnloadMode::TaskManager);
    }
}

} // namespace

Form::Form(std::string name) : Control(*this, std::move(name)) {
    // A form starts hidden; only Show makes it visible.
    setVisible(false);
}

Form::~Form() {
    teardown();
}

void Form::setCaption(std::string caption) {
    caption_ = std::move(caption);
    if (hWnd_)
        SetWindowTextA(hWnd_, caption_.c_str());
    notify(Property::Caption);
    // The taskbar title falls back to the caption, so the taskbar identity changes too.
    notify(Property::TaskbarIdentity);
}

void Form::setPicture(ui::Picture picture) {
    picture_ = std::move(picture);
    notify(Property::Picture);
}

void Form::setIcon(ui::Picture icon) {
    icon_ = std::move(icon);
    notify(Property::Icon);
    notify(Property::TaskbarIdentity);
}

void Form::addControl(Control* control) {
    controls_.push_back(control);
    // Before Load the control's peer waits for makePeers; after it, the control gets one at once.
    if (loaded())
        control->setPeer(CurrentToolkit().createPeer(*control));
}

void Form::removeControl(Control* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

void Form::makePeers() {
    setPeer(CurrentToolkit().createPeer(*this));
    for (Control* control : controls_)
        control->setPeer(CurrentToolkit().createPeer(*control));
}

void Form::dropPeers() {
    // Undoes makePeers in reverse order, so the form's own peer goes last.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        (*it)->setPeer(nullptr);
    setPeer(nullptr);
}

void Form::Load() {
    if (loaded())
        return;
    const HWND owner = applicationWindow();
    hWnd_ = CreateWindowExA(0, kFormClass, caption_.c_str(), WS_POPUP, Left(), Top(), Width(),
                            Height(), owner, 0, GetModuleHandleA(nullptr), nullptr);
    // Entered before the peers are made and onLoad runs, so formOfWindow finds the form during
    // both.
    formsByWindow()[hWnd_] = this;
    makePeers();
    if (onLoad)
        onLoad();
}

void Form::Show() {
    if (!loaded())
        Load();
    // onLoad may have unloaded the form, leaving nothing to show.
    if (!loaded())
        return;
    if (!shownOnce_) {
        shownOnce_ = true;
        // Only the first show centres, so later shows keep any move; a 1920 by 1080 screen and an
        // 800 by 600 form give left 560 and top 240.
        if (startUp_ == StartUpPosition::CenterScreen) {
            const ScreenSize screen = CurrentToolkit().screen();
            setLeft((screen.width - Width()) / 2);
            setTop((screen.height - Height()) / 2);
        }
    }
    setVisible(true);
}

void Form::Hide() {
    setVisible(false);
}

bool Form::Unload(UnloadMode mode) {
    if (!loaded())
        return true;
    // Either handler sets cancel nonzero to keep the form loaded.
    int cancel = 0;
    if (onQueryUnload)
        onQueryUnload(cancel, mode);
    if (cancel)
        return false;
    if (onUnload)
        onUnload(cancel);
    if (cancel)
        return false;
    teardown();
    return true;
}

void Form::Discard() {
    teardown();
}

void Form::teardown() {
    if (!hWnd_)
        return;
    dropPeers();
    const HWND window = hWnd_;
    // Removed from the table before DestroyWindow, so messages sent during destruction reach only
    // the default procedure and do not run Unload again.
    formsByWindow().erase(window);
    hWnd_ = 0;
    DestroyWindow(window);
    Control::setVisible(false);
    // When the last form goes, the loop of RunForms ends.
    if (formsByWindow().empty() && runningLoop)
        runningLoop->quit();
}

void Form::PopupMenu(Menu& menu, int x, int y) {
    // A null result, as when nothing was chosen, clicks nothing; a disabled item ignores the
    // click.
    if (Menu* chosen = CurrentToolkit().popupMenu(*this, menu, x, y))
        chosen->click();
}

Control* Form::controlAt(int x, int y) const {
    // Later controls lie on top, so the list is searched from its end.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        Control* c = *it;
        bool visible = true;
        // A control counts as shown only when it and every container above it are visible, so
        // controls inside a hidden picture box are skipped.
        for (const Control* k = c; k; k = k->container())
            visible = visible && k->Visible();
        const int left = c->formLeft();
        const int top = c->formTop();
        // Half-open bounds: a control at left 10 with width 20 covers x from 10 to 29.
        if (visible && x >= left && y >= top && x < left + c->Width() && y < top + c->Height())
            return c;
    }
    return nullptr;
}

void Form::pressMouseAt(int button, int shift, int x, int y) {
    if (Control* c = controlAt(x, y))
        c->pressMouse(button, shift, x - c->formLeft(), y - c->formTop());
    else
        pressMouse(button, shift, x, y);
}

void Form::moveMouseAt(int buttons, int shift, int x, int y) {
    if (Control* c = controlAt(x, y))
        c->moveMouse(buttons, shift, x - c->formLeft(), y - c->formTop());
    else
        moveMouse(buttons, shift, x, y);
}

std::string Form::taskbarTitle() const {
    // The hidden application window is made with no extended style, so while it owns the form the
    // caption is used.
    const HWND owner = hWnd_ ? static_cast<HWND>(GetWindowLongA(hWnd_, GWL_HWNDPARENT)) : 0;
    const auto exStyle = static_cast<DWORD>(owner ? GetWindowLongA(owner, GWL_EXSTYLE) : 0);
    const auto style = static_cast<DWORD>(owner ? GetWindowLongA(owner, GWL_STYLE) : 0);
    if ((exStyle & WS_EX_APPWINDOW) && (style & WS_VISIBLE))
        return GetWindowText(owner);
    return caption_;
}

ui::Picture Form::taskbarIcon() const {
    const HWND owner = hWnd_ ? static_cast<HWND>(GetWindowLongA(hWnd_, GWL_HWNDPARENT)) : 0;
    const auto exStyle = static_cast<DWORD>(owner ? GetWindowLongA(owner, GWL_EXSTYLE) : 0);
    // Unlike the title, the icon needs only WS_EX_APPWINDOW, not a visible owner; when the owner
    // yields no big icon the form's icon is used.
    if (exStyle & WS_EX_APPWINDOW) {
        ui::Picture big =
            IconPicture(static_cast<HICON>(SendMessageA(owner, WM_GETICON, ICON_BIG, 0)));
        if (big)
            return big;
    }
    return icon_;
}

void Form::movedByUser(int left, int top) {
    Control::setLeft(left);
    Control::setTop(top);
}

void Form::closeRequested() {
    // The window system's close reaches the window that holds the taskbar entry: the owner
    // when it is an application window (which forwards it), else the form itself.
    const HWND owner = hWnd_ ? static_cast<HWND>(GetWindowLongA(hWnd_, GWL_HWNDPARENT)) : 0;
    const auto exStyle = static_cast<DWORD>(owner ? GetWindowLongA(owner, GWL_EXSTYLE) : 0);
    SendMessageA((exStyle & WS_EX_APPWINDOW) ? owner : hWnd_, WM_CLOSE, 0, 0);
}

int Form::loadedForms() {
    // Counts the table, which holds each form from Load until teardown.
    return static_cast<int>(formsByWindow().size());
}

int RunForms() {
    EnsureMessageLoop();
    // With no form loaded nothing could quit the loop, so it returns at once.
    if (formsByWindow().empty())
        return 0;
    std::optional<TerminationWatch> termination;
    // The watch exists only when the signal can be caught, and ends when this call returns.
    if (CatchTerminationSignals({SIGTERM})) {
        termination.emplace([](int signal) {
            if (signal == SIGTERM)
                unloadForTaskManager();
        });
    }
    QEventLoop loop;
    // Restored afterwards, so once a nested call returns, teardown quits the outer loop again.
    QEventLoop* outer = runningLoop;
    runningLoop = &loop;
    loop.exec();
    runningLoop = outer;
    return 0;
}

namespace detail {

Form* formOfWindow(HWND window) {
    auto found = formsByWindow().find(window);
    return found == formsByWindow().end() ? nullptr : found->second;
}

void windowChanged(HWND window) {
    for (const auto& [handle, form] : formsByWindow()) {
        // Forms whose window or owner changed are told, since taskbarTitle and taskbarIcon read
        // the owner.
        if (handle == window ||
            static_cast<HWND>(GetWindowLongA(handle, GWL_HWNDPARENT)) == window) {
            // Headless peers are null, so there is nothing to tell.
            if (ControlPeer* peer = form->peer())
                peer->changed(Property::TaskbarIdentity);
        }
    }
}

} // namespace detail

} // namespace win::ui
