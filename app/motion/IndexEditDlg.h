#pragma once

// The index edit pane of the indexes view and of the sequence editor: picks
// one of the sixteen index slots of the drive's motion program, its type,
// name and comment, and embeds the motion pane and, for a registration
// index, the registration window pane. It edits its own copy of the index:
// Apply puts a complete copy into the motion cache, so that an incomplete
// index never reaches the cache (and so never the drive); until then the
// edit stays here. As a move source it announces every change of the index
// to its subscribers (the calculation pane re-plots it); as a registered
// source it commits its edit on every global refresh of the move sources.

#include <memory>
#include <string>

#include "app/framework/editing/QVXSetupPane.h"
#include "app/model/motion/IMoveSubscriber.h"
#include "app/model/motion/MoveSource.h"

class CDynMoveEditPane;
class CRegWndwEditPane;
class CQVXSetupView;

namespace qvx_drive {
class Index;
class MotionCache;
class Move;
}  // namespace qvx_drive
namespace kv_ii {
class IMoveEditorContext;
class MoveEditor;
}  // namespace kv_ii

class CIndexEditDlg : public CQVXSetupPane, public kv_ii::MoveSource, public kv_ii::IMoveSubscriber {
    DECLARE_MESSAGE_MAP()

public:
    // The editors and the motion cache come through `context` (null: the
    // application's).
    explicit CIndexEditDlg(CWnd* parent = nullptr, kv_ii::IMoveEditorContext* context = nullptr);
    ~CIndexEditDlg() override;

    int GetTemplateId() override;
    void OnInitPane() override;
    void ShowData() override;
    bool Validate() override;
    bool Apply() override;
    void OnClosePane() override;

    // kv_ii::MoveSource: a global refresh commits the pending edit.
    void Reload() override { Apply(); }
    kv_ii::IMoveSubscriber* GetOwnSubscriber() override { return this; }
    void Update(kv_ii::MoveSource* source, qvx_drive::Move* move) override;

    void SetUnitTexts(const std::string& position, const std::string& velocity);
    void SetKind(int kind) { m_kind = kind; }
    int GetKind() const { return m_kind; }
    void EnableMotionCombo();
    void SelectIndex(int slot);
    // The host that shows the motion program's own steps (the sequence
    // editor) has every complete edit put into the motion cache as it is
    // made, so that the steps show it at once and a step change keeps it.
    void SetCommitEdits(bool commit) { m_commitEdits = commit; }
    // The index on show holds an edit the motion cache does not have (an
    // incomplete one, or one the host has not committed).
    bool HasPendingEdit() const;

    kv_ii::MoveEditor* GetEditor() const { return m_editor.get(); }
    // The index on show (the pane's own copy), null without one.
    qvx_drive::Index* GetIndex() const { return m_index.get(); }
    // The slot of the selected "Motion:" item, -1 without a selection.
    int GetSelectedSlot() const;
    CDynMoveEditPane* GetMovePane() const { return m_movePane.get(); }
    CRegWndwEditPane* GetRegistrationPane() const { return m_regPane.get(); }

    // ---- message handlers ----
    void OnMotionChange();
    void OnTypeChange();
    void OnKillFocusName();
    void OnKillFocusComment();

private:
    CQVXSetupView* View() const;
    qvx_drive::MotionCache* Cache();
    // The index stored at the head of the slot's sequence of area 0.
    qvx_drive::Index* FindStoredIndex(int slot);
    // Makes the editor of the pane's index.
    void MakeEditor();
    void DropEditor();
    void ShowMoveEditors();
    void DropRegistrationPane();
    void ShowIdentification();
    void ApplyText(int field, int controlId);
    // Puts a complete edit into the motion cache when the host asks for it.
    void CommitEdit();
    void Place(CWnd& pane, int placeholderId);

    kv_ii::IMoveEditorContext* m_context;
    CQVXSetupView* m_view = nullptr;
    int m_kind = 4;
    std::string m_positionText;
    std::string m_velocityText;
    std::unique_ptr<qvx_drive::Index> m_index;
    std::unique_ptr<kv_ii::MoveEditor> m_editor;
    std::unique_ptr<CDynMoveEditPane> m_movePane;
    std::unique_ptr<CRegWndwEditPane> m_regPane;
    // Set while the pane selects, builds or drops an index: a pane or a
    // source made on the way tells every subscriber "no move", which must
    // not drop the editor being set up.
    int m_busy = 0;
    // Whether the index on show came from the motion cache (a type change
    // of it is an edit; of a new, unedited index it is not).
    bool m_fromCache = false;
    bool m_commitEdits = false;
    bool m_registered = false;
    bool m_closed = false;
};
