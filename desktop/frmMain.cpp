/*
 * Builds the main window, loads its settings and conversion server, and saves the settings when it
 * closes. The constructor builds both popup menus through the reference members' initializers,
 * sets the window's built-in look and binds each event to its handler. Form_Load runs load(),
 * which must go in order: registry values, then the server object and its event subscription, then
 * the language (which calls the server), the installation check, and finally skin and menus. Any
 * failure there shows a message and leaves loadedWell() false. While the window runs, Timer1 polls
 * the hand-over for files. Form_Unload writes mode, language and skin back to the registry.
 */
#include "frmMain.h"

#include "QLTaskbar.h"
#include "automation/Automation.h"
#include "interface/ZintorLib.h"
#include "machine/ComError.h"
#include "system/Shell.h"
#include "ui/MessageBox.h"
#include "ui/Windows.h"

namespace lumatro {

namespace ui = win::ui;
namespace automation = win::automation;

namespace {

// Passed as the show command of ShellExecute in LblHelp_Click.
constexpr int kSwShowNoActivate = 4;

// Adds an item captioned "-" under the given name and returns it, so that it can open a comma
// expression in the constructor's member initializers.
ui::Menu& separator(ui::Menu& menu, const char* name, bool visible = true) {
    ui::Menu& item = menu.add(name, "-");
    item.setVisible(visible);
    return item;
}

// Hides the item and returns it, so that it can wrap an add() call inside a member initializer.
ui::Menu& hidden(ui::Menu& item) {
    item.setVisible(false);
    return item;
}

// An automation boolean as the events pass it: true is -1, any other value false.
bool IsAutomationTrue(const automation::Variant& value) {
    // A Bool variant is compared directly. Any other type is converted to a long, where -1 is true
    // and 1 is false. A value that cannot be converted counts as false.
    if (value.type() == automation::VarType::Bool)
        return value.rawBool() == win::VARIANT_TRUE;
    try {
        return value.toLong() == win::VARIANT_TRUE;
    } catch (const win::ComError&) {
        return false;
    }
}

} // namespace

// The references are initialized in their declaration order, so the menus are built in that order
// too. menu_lst ends up as open (hidden), a hidden separator, add, remove, a separator, clear, a
// separator, and move with first, previous, next and last beneath it. text_ is declared before
// skin_, so it is built before skin_ receives it.
frmMain::frmMain(Program& program)
    : Form("frmMain"), ss_lst_open(hidden(menu_lst.add("ss_lst_open"))),
      ss_lst_add((separator(menu_lst, "ss_lst_sep1", false), menu_lst.add("ss_lst_add"))),
      ss_lst_remove(menu_lst.add("ss_lst_remove")),
      ss_lst_clear((separator(menu_lst, "ss_lst_sep2"), menu_lst.add("ss_lst_clear"))),
      ss_lst_move((separator(menu_lst, "ss_lst_sep3"), menu_lst.add("ss_lst_move"))),
      ss_lst_first(ss_lst_move.add("ss_lst_first")),
      ss_lst_previous(ss_lst_move.add("ss_lst_previous")),
      ss_lst_next(ss_lst_move.add("ss_lst_next")), ss_lst_last(ss_lst_move.add("ss_lst_last")),
      ss_app_skin(menu_app.add("ss_app_skin")),
      ss_app_language((separator(menu_app, "ss_app_sep1"), menu_app.add("ss_app_language"))),
      ss_app_classic(
          (separator(menu_app, "ss_app_sep2", false), hidden(menu_app.add("ss_app_classic")))),
      ss_app_advanced(hidden(menu_app.add("ss_app_advanced"))), program_(program),
      text_(program.folder), skin_(program.folder, text_, *this) {
    // Design-time look: the built-in pictures, centred at the first show, no caption.
    background_ = ui::LoadResPicture("lumatro/background.png");
    infoPicture_ = ui::LoadResPicture("lumatro/info.png");
    icon_ = ui::LoadResPicture("lumatro/icon.png");
    setPicture(background_);
    setIcon(icon_);
    setStartUpPosition(ui::StartUpPosition::CenterScreen);
    move(0, 0, 421, 311);
    PctInfo.setPicture(infoPicture_);
    PctInfo.move(51, 80, 321, 65);
    ImmIcon.setPicture(icon_);
    LblInfo.setAlignment(ui::Alignment::Center);
    LblLibConvert.setAlignment(ui::Alignment::Center);
    LstFile.setAcceptsFileDrops(true);
    // Vantrel_OnProgress clamps every reported percent into this Min..Max range.
    BarProgress.setMin(0.0001f);
    BarProgress.setMax(100);
    // Each submenu gets element 0 of its item array, disabled with the caption "Vide". fillMenu
    // later reuses that element for the first name, so the click handler is attached to it here.
    for (ui::Menu* submenu : {&ss_app_skin, &ss_app_language}) {
        ui::Menu& first = submenu->add(
            submenu == &ss_app_skin ? "ss_app_skin_item" : "ss_app_language_item", "Vide", 0);
        first.setEnabled(false);
    }
    ss_app_skin.child("ss_app_skin_item", 0)->onClick = [this](int i) {
        ss_app_skin_item_Click(i);
    };
    ss_app_language.child("ss_app_language_item", 0)->onClick = [this](int i) {
        ss_app_language_item_Click(i);
    };

    onLoad = [this] { Form_Load(); };
    onQueryUnload = [this](int& cancel, ui::UnloadMode m) { Form_QueryUnload(cancel, m); };
    onUnload = [this](int& cancel) { Form_Unload(cancel); };
    onMouseDown = [this](int b, int s, int x, int y) { Form_MouseDown(b, s, x, y); };
    onMouseMove = [this](int b, int s, int x, int y) { Form_MouseMove(b, s, x, y); };
    LblClose.onClick = [this] { LblClose_Click(); };
    LblHelp.onClick = [this] { LblHelp_Click(); };
    Timer1.onTimer = [this] { Timer1_Timer(); };
    connectHandlers();
}

void frmMain::connectHandlers() {
    LstFile.onMouseDown = [this](int b, int s, int x, int y) { LstFile_MouseDown(b, s, x, y); };
    LstFile.onKeyUp = [this](int key, int shift) { LstFile_KeyUp(key, shift); };
    LstFile.onDblClick = [this] { LstFile_DblClick(); };
    LstFile.onFileDrop = [this](const std::vector<std::string>& f) { LstFile_OLEDragDrop(f); };
    ss_lst_add.onClick = [this](int) { ss_lst_add_Click(); };
    ss_lst_remove.onClick = [this](int) { ss_lst_remove_Click(); };
    ss_lst_clear.onClick = [this](int) { ss_lst_clear_Click(); };
    ss_lst_first.onClick = [this](int) { ss_lst_first_Click(); };
    ss_lst_previous.onClick = [this](int) { ss_lst_previous_Click(); };
    ss_lst_next.onClick = [this](int) { ss_lst_next_Click(); };
    ss_lst_last.onClick = [this](int) { ss_lst_last_Click(); };
    LblFirst.onClick = [this] { LblFirst_Click(); };
    LblPrevious.onClick = [this] { LblPrevious_Click(); };
    LblNext.onClick = [this] { LblNext_Click(); };
    LblLast.onClick = [this] { LblLast_Click(); };
    LblConvert.onClick = [this] { LblConvert_Click(); };
    LblMail.onClick = [this] { LblMail_Click(); };
    LblShow.onClick = [this] { LblShow_Click(); };
    LblLink.onClick = [this] { LblLink_Click(); };
}

// The timer stops first, so no hand-over poll runs during teardown. Unadvise runs only when load
// subscribed (nonzero cookie), and a failure is ignored because the server may already be gone.
frmMain::~frmMain() {
    Timer1.setInterval(0);
    serverWatch_.reset();
    if (Vantrel && eventsCookie_) {
        try {
            Vantrel->connectionPoint()->Unadvise(eventsCookie_);
        } catch (const win::ComError&) {
        }
    }
}

// The result is kept for loadedWell(); every failure path in load() has already shown its message.
void frmMain::Form_Load() {
    loadedWell_ = load();
}

void frmMain::fatal() {
    const InterfaceTexts& t = texts();
    win::MessageBox(t.ErrorZintorNotFound, t.ErrorWindowTitle, win::MB_OK | win::MB_ICONERROR);
}

bool frmMain::load() {
    win::zqRegistry& registry = *program_.registry;
    text_.SetDefTexts();
    // The list starts empty, so nothing needs converting, and the hidden busy panel means the
    // window is idle.
    Converted = true;
    PctInfo.setVisible(false);
    std::string language;
    try {
        // Any stored value other than "Advanced", including none, gives Classic (0).
        mode_ = registry.ReadValue("Mode", "") == "Advanced" ? 1 : 0;
        language = registry.ReadValue("Language", "");
        // An empty per-user language falls back to the machine-wide value under kProgramKey, and
        // then to "english".
        if (language.empty())
            language = registry.GetValue(static_cast<win::LONG>(win::HKEY_LOCAL_MACHINE),
                                         kProgramKey, 1, "Language");
    } catch (const win::ComError& e) {
        ShowRegistryFailure(e);
        return false;
    }
    if (language.empty())
        language = "english";
    // Seeded with the registry value, so that a language file that fails to load still leaves the
    // user's choice to be saved at close.
    languageChoice_ = language;

    try {
        Vantrel =
            automation::CreateObject(zintor::ids::kClass, zintor::cZintorConverterInterface());
        auto sink = automation::EventSink::create(zintor::cZintorConverterEvents());
        sink->on(zintor::events::OnProgress,
                 [this](std::int16_t percent) { Vantrel_OnProgress(percent); })
            .on(zintor::events::EndConvertion,
                [this](std::string src, std::string dst, automation::Variant convertOk) {
                    Vantrel_EndConvertion(src, dst, IsAutomationTrue(convertOk));
                })
            .on(zintor::events::BatchTerminated, [this] { Vantrel_BatchTerminated(); });
        // Without a connection point no events are subscribed, and the cookie stays 0.
        if (auto* point = Vantrel->connectionPoint())
            eventsCookie_ = point->Advise(sink);
    } catch (const win::ComError& e) {
        // Dropped so that the destructor does not unadvise a half-built object.
        Vantrel.reset();
        // A damaged registry is no missing server: it is said as it is.
        if (IsRegistryFailure(e))
            ShowRegistryFailure(e);
        else
            fatal();
        return false;
    }

    try {
        setLanguage(language);
        // The proxy exists from here on, so each failure path below removes it again.
        QLTaskbar::AddTaskbarProxy(*this, texts().AppWindowTitle);
        if (!automation::Get(Vantrel, zintor::members::FullInstalled).toBool()) {
            fatal();
            QLTaskbar::RemoveTaskbarProxy(*this);
            return false;
        }
        automation::Put(Vantrel, zintor::members::ErrGestion, zintor::AppMsgBox);
    } catch (const win::ComError&) {
        // The server failed us in the middle of the start: it is as missing as an absent one.
        QLTaskbar::RemoveTaskbarProxy(*this);
        fatal();
        return false;
    }

    // LoadSkin failing leaves skinChoice_ holding the registry value.
    skinChoice_ = registry.ReadValue("Skin", "");
    skinChosen(skinChoice_);
    fillMenu(ss_app_language, "ss_app_language_item", text_.ListLanguages());
    fillMenu(ss_app_skin, "ss_app_skin_item", skin_.ListSkins());
    return true;
}

void frmMain::skinChosen(const std::string& name) {
    if (skin_.LoadSkin(name))
        skinChoice_ = skin_.CurrentSkin();
}

// Fills a submenu's item array from a 1-based collection. For example, names of count 3 give
// k=1..3, which map to indexes 0..2: index 0 reuses the placeholder and the rest are loaded when
// missing. An empty collection disables the whole submenu.
void frmMain::fillMenu(ui::Menu& submenu, const std::string& items,
                       const automation::CollectionPtr& names) {
    const win::LONG n = names->Count();
    if (n == 0) {
        submenu.setEnabled(false);
        return;
    }
    submenu.setEnabled(true);
    for (win::LONG k = 1; k <= n; ++k) {
        const int index = static_cast<int>(k - 1);
        ui::Menu* item = submenu.child(items, index);
        if (!item)
            item = &submenu.LoadArrayItem(items, index);
        item->setCaption(names->Item(k).toString());
        item->setVisible(true);
        item->setEnabled(true);
    }
}

// Even when the file fails to load, the server is still given AppText's current language. The
// server's own value is then read back for ownTexts_.
void frmMain::setLanguage(const std::string& value) {
    if (text_.LoadLanguageFile(value))
        languageChoice_ = text_.CurrentLanguage();
    automation::Put(Vantrel, zintor::members::Language, text_.CurrentLanguage());
    ownTexts_.setServerLanguage(automation::Get(Vantrel, zintor::members::Language).toString());

    // Remembers the selection across the refill. Suppose index 3 was selected and the new list has
    // three entries: 3 is out of range, so the selection becomes 0. With no earlier entries, or no
    // selection, the last entry is chosen instead.
    const int r = cmbCompression.ListCount() > 0 ? cmbCompression.ListIndex() : -1;
    cmbCompression.Clear();
    const auto qualities = automation::Get(Vantrel, zintor::members::QualityList).toCollection();
    for (win::LONG k = 1; k <= qualities->Count(); ++k)
        cmbCompression.AddItem(qualities->Item(k).toString());
    if (r != -1)
        cmbCompression.setListIndex(cmbCompression.ListCount() > r ? r : 0);
    else if (cmbCompression.ListCount() > 0)
        cmbCompression.setListIndex(cmbCompression.ListCount() - 1);

    const InterfaceTexts& t = texts();
    LblInfo.setCaption(t.TextInfoInProgress);
    LblTitle.setCaption(t.AppWindowTitle);
    LblCompress.setCaption(t.TextLblCompress);
    LblLibConvert.setCaption(t.TextBtnConvert);
    LblMail.setCaption(t.TextOptMail);
    LblShow.setCaption(t.TextOptShow);
    LblLink.setCaption(t.TextOptLink);
    ss_lst_open.setCaption(t.MenuLstOpen);
    ss_lst_add.setCaption(t.MenuLstAdd);
    ss_lst_remove.setCaption(t.MenuLstRemove);
    ss_lst_clear.setCaption(t.MenuLstClear);
    ss_lst_move.setCaption(t.MenuLstMove);
    ss_lst_first.setCaption(t.MenuLstFirst);
    ss_lst_previous.setCaption(t.MenuLstPrevious);
    ss_lst_next.setCaption(t.MenuLstNext);
    ss_lst_last.setCaption(t.MenuLstLast);
    ss_app_skin.setCaption(t.MenuAppSkin);
    ss_app_language.setCaption(t.MenuAppLanguage);
    ss_app_classic.setCaption(t.MenuAppClassic);
    ss_app_advanced.setCaption(t.MenuAppAdvanced);
}

void frmMain::ss_app_language_item_Click(int index) {
    ui::Menu* item = ss_app_language.child("ss_app_language_item", index);
    if (!item)
        return;
    // A choice the server failed leaves the window in the language it shows, and that is the
    // one its close saves.
    const AppText shown = text_;
    const std::string choice = languageChoice_;
    try {
        // Captions are the names ListLanguages gave fillMenu.
        setLanguage(item->Caption());
    } catch (const win::ComError& e) {
        text_ = shown;
        languageChoice_ = choice;
        showServerFailure(e, false);
    }
}

void frmMain::ss_app_skin_item_Click(int index) {
    if (ui::Menu* item = ss_app_skin.child("ss_app_skin_item", index))
        skinChosen(item->Caption());
}

void frmMain::Form_MouseDown(int button, int, int x, int y) {
    // Only a right click on an idle window opens the menu. Of Classic and Advanced, only the mode
    // not in use is enabled.
    if (button != ui::kRightButton || busy())
        return;
    ss_app_classic.setEnabled(mode_ != 0);
    ss_app_advanced.setEnabled(mode_ == 0);
    PopupMenu(menu_app, x, y);
}

void frmMain::Form_MouseMove(int button, int, int, int) {
    // A left-button drag anywhere is handed to the system as a drag on the caption, which moves
    // the borderless window.
    if (button != ui::kLeftButton)
        return;
    win::ReleaseCapture();
    win::SendMessageA(hWnd(), win::WM_NCLBUTTONDOWN, win::HTCAPTION, 0);
}

void frmMain::LblClose_Click() {
    Unload(ui::UnloadMode::Code);
}

void frmMain::Form_QueryUnload(int& cancel, ui::UnloadMode unloadMode) {
    // A busy window refuses to close unless the Task Manager ends it.
    if (busy() && unloadMode != ui::UnloadMode::TaskManager)
        cancel = 1;
}

void frmMain::Form_Unload(int&) {
    win::zqRegistry& registry = *program_.registry;
    // Only the receiving instance of the hand-over leaves it.
    if (CallMode == 1)
        program_.handOver->Leave();
    // Stopped so that no file is taken from the hand-over after the settings are saved.
    Timer1.setInterval(0);
    registry.WriteValue("Mode", mode_ == 1 ? "Advanced" : "Classic", "");
    registry.WriteValue("Language", languageChoice_, "");
    // With no chosen skin saved, the skin in use is written instead.
    registry.WriteValue("Skin", skinChoice_.empty() ? skin_.CurrentSkin() : skinChoice_, "");
    QLTaskbar::RemoveTaskbarProxy(*this);
}

void frmMain::LblHelp_Click() {
    std::string address = program_.registry->ReadValue("HelpAddress", "");
    if (address.empty())
        address = kDefaultHelpAddress;
    win::ShellExecute(hWnd(), nullptr, address, nullptr, "C:\\", kSwShowNoActivate);
}

void frmMain::Timer1_Timer() {
    // A non-empty string from the hand-over holds one or more files. They make the list
    // unconverted even if it had been converted.
    const std::string s = program_.handOver->TakeFile();
    if (!s.empty()) {
        AddFileList(s);
        Converted = false;
    }
}

void frmMain::AddFileList(const std::string& list) {
    // Each piece from SplitHandOver passes through AbsolutePath with the program's start folder
    // before it is listed.
    for (const std::string& piece : SplitHandOver(list))
        LstFile.AddItem(AbsolutePath(piece, program_.startFolder));
    // Applied after the list grows, as after every change of the list.
    applyMailOptionRule();
}

} // namespace lumatro
