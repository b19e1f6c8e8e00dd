#pragma once

// The main window: a borderless, skinned window with the file list, the quality combo, the
// three options, the Convert button, the progress bar and the busy panel; it owns the
// conversion server object for its whole life. The busy panel's visibility is the window's
// only busy flag.

#include "AppSkin.h"
#include "AppText.h"
#include "OwnTexts.h"
#include "Program.h"
#include "automation/Dispatch.h"
#include "automation/ServerEndWatch.h"
#include "machine/ComError.h"
#include "ui/CommonDialog.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/Menu.h"
#include "ui/Timer.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lumatro {

// Where the help button leads unless the registry value "HelpAddress" says otherwise.
inline constexpr const char* kDefaultHelpAddress = "https://www.quenlow.example/lumatro/";

class frmMain : public win::ui::Form {
public:
    explicit frmMain(Program& program);
    ~frmMain() override;

    // 1 in the receiving instance of the hand-over; only the close steps read it.
    int CallMode = 0;
    // The layout mode read at load: 0 Classic, 1 Advanced.
    int mode() const { return mode_; }
    // True when the list holds nothing that still needs converting.
    bool Converted = true;
    // Switches the interface language.
    void setLanguage(const std::string& value);
    win::automation::DispatchPtr Vantrel;
    // The merged PDF of the batch in hand, as the server reports it; cleared when a batch
    // starts, so that no earlier run's file is offered.
    std::string MergedFile;
    bool busy() const { return PctInfo.Visible(); }
    // False when the load sequence met a fatal error: the program ends.
    bool loadedWell() const { return loadedWell_; }

    const InterfaceTexts& texts() const { return text_.texts(); }
    const OwnTexts& ownTexts() const { return ownTexts_; }
    AppText& appText() { return text_; }
    AppSkin& appSkin() { return skin_; }
    const win::ui::Picture& builtInBackground() const { return background_; }
    const win::ui::Picture& builtInInfoPicture() const { return infoPicture_; }

    // Controls, in the order they lie on top of each other (the last on top).
    win::ui::Image ImmIcon{*this, "ImmIcon"};
    win::ui::Label LblTitle{*this, "LblTitle"};
    win::ui::Label LblClose{*this, "LblClose"};
    win::ui::Label LblHelp{*this, "LblHelp"};
    win::ui::ListBox LstFile{*this, "LstFile"};
    win::ui::Label LblFirst{*this, "LblFirst"};
    win::ui::Label LblPrevious{*this, "LblPrevious"};
    win::ui::Label LblNext{*this, "LblNext"};
    win::ui::Label LblLast{*this, "LblLast"};
    win::ui::ProgressBar BarProgress{*this, "BarProgress"};
    win::ui::CheckBox OptMail{*this, "OptMail"};
    win::ui::Label LblMail{*this, "LblMail"};
    win::ui::CheckBox OptShow{*this, "OptShow"};
    win::ui::Label LblShow{*this, "LblShow"};
    win::ui::CheckBox OptLink{*this, "OptLink"};
    win::ui::Label LblLink{*this, "LblLink"};
    win::ui::ComboBox cmbCompression{*this, "cmbCompression"};
    win::ui::Label LblCompress{*this, "LblCompress"};
    win::ui::Label LblLibConvert{*this, "LblLibConvert"};
    win::ui::Label LblConvert{*this, "LblConvert"};
    win::ui::PictureBox PctInfo{*this, "PctInfo"};
    win::ui::Label LblInfo{*this, "LblInfo", &PctInfo};
    win::ui::Timer Timer1{"Timer1"};
    win::ui::CommonDialog CDialog;

    // The two popup menus and their items.
    win::ui::Menu menu_lst{"menu_lst"};
    win::ui::Menu& ss_lst_open;
    win::ui::Menu& ss_lst_add;
    win::ui::Menu& ss_lst_remove;
    win::ui::Menu& ss_lst_clear;
    win::ui::Menu& ss_lst_move;
    win::ui::Menu& ss_lst_first;
    win::ui::Menu& ss_lst_previous;
    win::ui::Menu& ss_lst_next;
    win::ui::Menu& ss_lst_last;
    win::ui::Menu menu_app{"menu_app"};
    win::ui::Menu& ss_app_skin;
    win::ui::Menu& ss_app_language;
    win::ui::Menu& ss_app_classic;
    win::ui::Menu& ss_app_advanced;

    // Handlers.
    void Form_Load();
    void Form_QueryUnload(int& cancel, win::ui::UnloadMode unloadMode);
    void Form_Unload(int& cancel);
    void Form_MouseDown(int button, int shift, int x, int y);
    void Form_MouseMove(int button, int shift, int x, int y);
    void LblClose_Click();
    void LblHelp_Click();
    void ss_app_language_item_Click(int index);
    void ss_app_skin_item_Click(int index);
    void Timer1_Timer();
    void AddFileList(const std::string& list);
    // Mail is offered only while the list holds at most one document: the server would mail
    // each of several documents on its own. Applied after every change of the list.
    void applyMailOptionRule();

    // Editing the list.
    void LstFile_MouseDown(int button, int shift, int x, int y);
    void LstFile_KeyUp(int keyCode, int shift);
    void LstFile_DblClick();
    void ss_lst_remove_Click();
    void ss_lst_clear_Click();
    void LblFirst_Click();
    void LblPrevious_Click();
    void LblNext_Click();
    void LblLast_Click();
    void ss_lst_first_Click();
    void ss_lst_previous_Click();
    void ss_lst_next_Click();
    void ss_lst_last_Click();

    // Adding documents.
    void ss_lst_add_Click();
    void LstFile_OLEDragDrop(const std::vector<std::string>& files);
    // The open dialog's filter, from the server's extension lists.
    std::string OpenDialogFilter();

    // Converting, and following the server's batch.
    void LblConvert_Click();
    void LblMail_Click();
    void LblShow_Click();
    void LblLink_Click();
    void Vantrel_OnProgress(std::int16_t percent);
    void Vantrel_EndConvertion(const std::string& src, const std::string& dst, bool convertOk);
    void Vantrel_BatchTerminated();

private:
    bool load();
    void fatal();
    void fillMenu(win::ui::Menu& submenu, const std::string& items,
                  const win::automation::CollectionPtr& names);
    void skinChosen(const std::string& name);
    void connectHandlers();
    enum class Move { First, Previous, Next, Last };
    void moveSelected(Move move);
    void added(const std::string& document);
    void showServerFailure(const std::string& reason, bool converting);
    // Every failed call into the server is said through these: once the server has gone,
    // in the window's own words (the bus's would only say that a name has no owner).
    std::string failureText(const win::ComError& error) const;
    void showServerFailure(const win::ComError& error, bool converting);
    std::string serverText(const win::automation::ReadOnlyPropertyId& property) const;
    void startBatch(const std::vector<std::string>& entries);
    void offerMergedFile();
    void serverEnded();

    Program& program_;
    AppText text_;
    OwnTexts ownTexts_;
    AppSkin skin_;
    win::ui::Picture background_;
    win::ui::Picture infoPicture_;
    win::ui::Picture icon_;
    int mode_ = 0;
    bool loadedWell_ = false;
    win::DWORD eventsCookie_ = 0;
    // What the close saves: the last language and skin that loaded, or what the registry
    // held while none did, so that a failed load never overwrites the user's choice.
    std::string languageChoice_;
    std::string skinChoice_;
    // Where the open dialog opens: the folder of the document last added through it or by a
    // drop; the home folder before that.
    std::string lastAddFolder_;

    // What the batch in hand was started with, and what it has reported so far.
    struct Batch {
        bool merged = false;
        // The list's first entries are the batch's own; entries handed over meanwhile follow.
        int entries = 0;
        int fileEvents = 0;
        // Documents reported failed: a later success for the same document does not count.
        std::set<std::string> failed;
    };
    Batch batch_;
    // While a batch runs: a server that has ended raises no BatchTerminated, and the window
    // would stay busy, refusing even to close.
    std::optional<win::automation::ServerEndWatch> serverWatch_;
};

} // namespace lumatro
