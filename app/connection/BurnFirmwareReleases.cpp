/*
 * Fills and maintains the tree of firmware files the download dialog offers: a recommended group
 * and a group of other compatible files, with names in column 0 and paths in column 1. The browse
 * handlers pass files to AddFirmwareFile, which checks and places them; LocateCurrentFirmware then
 * sees to a row for the drive's own firmware, and SortFirmwareGroups makes the final split. That
 * order matters because the split works on the rows present. UpdateSelection turns the selected
 * row into m_selectedName and m_selectedPath, from which a download starts.
 */
#include "app/connection/BurnFirmware.h"

#include "app/connection/DialogServerCalls.h"
#include "app/connection/DriveResetDialog.h"

#include "app/connection/FirmwareFileHeader.h"
#include "app/connection/FirmwareNameComparison.h"
#include "app/framework/texts/ConnectionTexts.h"
#include "app/resources/FirmwareResources.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComError.h"
#include "platform/com/TextConversion.h"
#include "platform/registry/RegKey.h"
#include "platform/ui/Button.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FolderPickerDialog.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/TreeListCtrl.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinApp.h"
#include "server/guard/GuardValues.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

using namespace kv_firmware;
using namespace kv_resources;
#include "app/connection/BurnFirmwareDetail.h"

using namespace kv_firmware::burn_detail;

// Reads both type values from the server and has the free function of the same name judge the
// file. A failed read throws, so false means that the file was judged.
bool CBurnFirmware::IsFirmwareFileCompatible(const std::string& path) const
{
    CComPtr<IPellix> pellix = Pellix();
    PARAMETER_ERRORS error{};
    LONG hardwareType = 0;
    LONG firmwareType = 0;
    qvx::com::ThrowIfFailed(pellix->GetParameterValueInt(kHardwareTypeCode, &hardwareType, &error));
    qvx::com::ThrowIfFailed(pellix->GetParameterValueInt(kFirmwareTypeCode, &firmwareType, &error));
    FirmwareDriveIdentity drive{m_driveFirmwareName, static_cast<int>(hardwareType), static_cast<int>(firmwareType),
                                m_services.engineeringMode, m_listEverything};
    return kv_firmware::IsFirmwareFileCompatible(path, drive);
}

// ---- the list ----

void CBurnFirmware::CreateFirmwareGroups()
{
    // Both handles die when the tree is emptied, so this has to run again after DeleteAllItems and
    // before a scan.
    m_recommended = m_list->InsertItem(FirmwareRecommendedText);
    m_otherCompatible = m_list->InsertItem(FirmwareOtherCompatibleText);
}

// Exact, case-sensitive match on column 0. A name can be listed twice with different paths; the
// first row in list order is returned then, and null when there is none.
CBurnFirmware::Item CBurnFirmware::FindChildByName(Item group, const std::string& name) const
{
    for (Item child = m_list->GetChildItem(group); child; child = m_list->GetNextSiblingItem(child)) {
        if (m_list->GetItemText(child, 0) == name)
            return child;
    }
    return nullptr;
}

// Ignores case, unlike FindChildByName, so two paths that differ just in case count as one file.
CBurnFirmware::Item CBurnFirmware::FindChildByPath(Item group, const std::string& path) const
{
    for (Item child = m_list->GetChildItem(group); child; child = m_list->GetNextSiblingItem(child)) {
        if (EqualIgnoringCase(m_list->GetItemText(child, 1), path))
            return child;
    }
    return nullptr;
}

// TVI_SORT has the tree place the new row among its siblings by its text, so the name has to be
// given at the insert.
CBurnFirmware::Item CBurnFirmware::InsertSorted(Item group, const std::string& name, const std::string& path)
{
    Item item = m_list->InsertItem(name, group, TVI_SORT);
    m_list->SetItemText(item, 1, path);
    return item;
}

// SortGroup relies on the row landing last, so that its sorted entries are reproduced as they
// stand.
CBurnFirmware::Item CBurnFirmware::Append(Item group, const std::string& name, const std::string& path)
{
    Item item = m_list->InsertItem(name, group, TVI_LAST);
    m_list->SetItemText(item, 1, path);
    return item;
}

// Moves by delete and insert. Both texts are copied first because the handle is dead after
// DeleteItem, and a caller walking the group must fetch the next sibling beforehand.
void CBurnFirmware::MoveToOtherCompatible(Item item)
{
    const std::string name = m_list->GetItemText(item, 0);
    const std::string path = m_list->GetItemText(item, 1);
    m_list->DeleteItem(item);
    InsertSorted(m_otherCompatible, name, path);
}

// Prefers the first recommended row and falls back to the other group. With both groups empty the
// selection is left alone.
void CBurnFirmware::SelectFirstFirmware(bool expand)
{
    if (expand) {
        m_list->Expand(m_recommended, TVE_EXPAND);
        m_list->Expand(m_otherCompatible, TVE_EXPAND);
    }
    Item first = m_list->GetChildItem(m_recommended);
    if (!first)
        first = m_list->GetChildItem(m_otherCompatible);
    if (first)
        ShowAndSelect(first);
}

int CBurnFirmware::CountChildren(Item group) const
{
    int count = 0;
    for (Item child = m_list->GetChildItem(group); child; child = m_list->GetNextSiblingItem(child))
        ++count;
    return count;
}

// The release is the text of up to seven characters after the first dash: AB-1.23.45-x.kff gives
// 1.23.45. Names without a dash give an empty release and so match one another.
bool CBurnFirmware::IsSameRelease(const std::string& a, const std::string& b) const
{
    auto release = [](const std::string& name) {
        const std::size_t dash = name.find('-');
        return dash == std::string::npos ? std::string() : name.substr(dash + 1, 7);
    };
    return release(a) == release(b);
}

// The last row holds the highest name once the group is sorted ascending. An empty group gives 1,
// so the name ranks as newer. A result of 0 can mean equal names or names that could not be
// compared.
int CBurnFirmware::CompareWithLastRecommended(const std::string& name) const
{
    Item last = nullptr;
    for (Item child = m_list->GetChildItem(m_recommended); child; child = m_list->GetNextSiblingItem(child))
        last = child;
    if (!last)
        return 1;
    int order = 0;
    if (CompareFirmwareNames(name, m_list->GetItemText(last, 0), order, true) == 0)
        return 0;
    return order;
}

void CBurnFirmware::ShowAndSelect(Item item)
{
    m_list->EnsureVisible(item);
    m_list->SelectItem(item);
}

void CBurnFirmware::ReportAlreadyListed(const std::string& path, bool quiet)
{
    if (!quiet)
        AppendStatusLine(path + kAlreadyListed);
}

// Ends at once for a placeholder name, a name without .kff or a path that is already set.
// Otherwise m_currentFirmwarePath is taken from the row that carries the drive's firmware name.
void CBurnFirmware::LocateCurrentFirmware()
{
    const std::string& name = m_driveFirmwareName;
    if (IsPlaceholderName(name) || name.find(".kff") == std::string::npos || !m_currentFirmwarePath.empty())
        return;
    Item found = FindChildByName(m_recommended, name);
    if (!found)
        found = FindChildByName(m_otherCompatible, name);
    if (found) {
        m_currentFirmwarePath = m_list->GetItemText(found, 1);
        return;
    }
    // No row has the name, so one without a real file is added, in the other group if the name
    // ranks below the last recommended one. The not-found text in the row and in
    // m_currentFirmwarePath marks this state and lets AddFirmwareFile fill in the real path later.
    Item group = CompareWithLastRecommended(name) < 0 ? m_otherCompatible : m_recommended;
    InsertSorted(group, name, FirmwareNotFoundText);
    m_currentFirmwarePath = FirmwareNotFoundText;
}

void CBurnFirmware::SortGroup(Item group, bool ascending)
{
    // Taken out and put back in order; the selection follows its entry.
    const Item selected = m_list->GetSelectedItem();
    std::pair<std::string, std::string> selectedEntry;
    bool selectionMoves = false;
    std::vector<std::pair<std::string, std::string>> entries;
    for (Item child = m_list->GetChildItem(group); child; child = m_list->GetNextSiblingItem(child)) {
        entries.emplace_back(m_list->GetItemText(child, 0), m_list->GetItemText(child, 1));
        if (child == selected) {
            selectedEntry = entries.back();
            selectionMoves = true;
        }
    }
    // Names are compared in lower case, and the stable sort keeps rows with equal names in their
    // former order.
    std::stable_sort(entries.begin(), entries.end(), [ascending](const auto& a, const auto& b) {
        const int order = Lowered(a.first).compare(Lowered(b.first));
        return ascending ? order < 0 : order > 0;
    });
    while (Item child = m_list->GetChildItem(group))
        m_list->DeleteItem(child);
    for (const auto& [name, path] : entries) {
        Item item = Append(group, name, path);
        // The old handles are gone, so the selected entry is recognised by name and path. Clearing
        // the flag lets the first match win if two rows are identical.
        if (selectionMoves && name == selectedEntry.first && path == selectedEntry.second) {
            m_list->SelectItem(item);
            selectionMoves = false;
        }
    }
}

// Works in passes: find the newest recommended name, move out rows of other releases, then move
// out rows older than the drive's firmware or than the program. If the newest release is 1.23.45,
// a 1.23.44 row goes to the other group even when it is newer than the drive's firmware.
void CBurnFirmware::SortFirmwareGroups()
{
    std::string newest = OldestReleaseName;
    for (Item child = m_list->GetChildItem(m_recommended); child; child = m_list->GetNextSiblingItem(child))
        newest = CompareVersionStrings(m_list->GetItemText(child, 0), newest);

    for (Item child = m_list->GetChildItem(m_recommended); child;) {
        // Fetched before the move, which deletes the child and with it the way to the next row.
        Item next = m_list->GetNextSiblingItem(child);
        if (!IsSameRelease(m_list->GetItemText(child, 0), newest))
            MoveToOtherCompatible(child);
        child = next;
    }
    for (Item child = m_list->GetChildItem(m_recommended); child;) {
        Item next = m_list->GetNextSiblingItem(child);
        const std::string name = m_list->GetItemText(child, 0);
        // A comparison that sets no order leaves 0 here, and the row then stays unless it is older
        // than the program.
        int order = 0;
        CompareFirmwareNames(name, m_driveFirmwareName, order, true,
                             [this](const std::string& n) { return CompareWithLastRecommended(n); });
        if (order < 0 || CompareWithProgramVersion(name, true, m_services.programVersion) < 0)
            MoveToOtherCompatible(child);
        child = next;
    }
    // Descending, in contrast to the ascending order ScanFirmwareFolder gives the recommended
    // group.
    SortGroup(m_otherCompatible, false);
}

// Gives -1 for an empty text or a group heading, 1 for a placeholder name and 0 for an ordinary
// name. PrepareBurnFiles refuses -1 and does not compare versions for 1.
int CBurnFirmware::ClassifyListText(const std::string& text) const
{
    if (text.empty() || text == FirmwareRecommendedText || text == FirmwareOtherCompatibleText)
        return -1;
    if (IsPlaceholderName(text))
        return 1;
    return 0;
}

// Records the file the next download will use. The direction is a TVGN code for a move away from
// the selected row, with TVGN_CARET meaning that row itself. The target is just worked out here;
// the tree's own selection is not moved.
void CBurnFirmware::UpdateSelection(unsigned direction)
{
    Item current = m_list->GetSelectedItem();
    Item target = current;
    if (current && direction != TVGN_CARET) {
        switch (direction) {
        case TVGN_PARENT:
            target = m_list->GetParentItem(current);
            break;
        case TVGN_CHILD:
            target = m_list->GetChildItem(current);
            break;
        // The row above is the last child of an expanded previous sibling, else that sibling, else
        // the parent.
        case TVGN_PREVIOUS: {  // previous visible entry
            Item previous = m_list->GetPrevSiblingItem(current);
            if (previous) {
                Item lastChild = nullptr;
                if (m_list->GetItemState(previous, TVIS_EXPANDED) & TVIS_EXPANDED)
                    for (Item c = m_list->GetChildItem(previous); c; c = m_list->GetNextSiblingItem(c))
                        lastChild = c;
                target = lastChild ? lastChild : previous;
            } else {
                target = m_list->GetParentItem(current);
            }
            break;
        }
        // On the last recommended file there is neither child nor sibling, so the target is the
        // parent's next sibling, the heading of the other group. As a heading it clears the
        // recorded selection below.
        case TVGN_NEXT: {  // next visible entry
            Item child = (m_list->GetItemState(current, TVIS_EXPANDED) & TVIS_EXPANDED) ? m_list->GetChildItem(current)
                                                                                        : nullptr;
            if (child) {
                target = child;
            } else if (Item next = m_list->GetNextSiblingItem(current)) {
                target = next;
            } else if (Item parent = m_list->GetParentItem(current)) {
                target = m_list->GetNextSiblingItem(parent);
            } else {
                target = nullptr;
            }
            break;
        }
        default:
            break;
        }
        if (!target)
            target = current;
    }
    // Headings have no parent, and a not-found row has no file behind it. Neither can be
    // downloaded, so both clear the name and the path.
    const bool isGroup = !target || !m_list->GetParentItem(target);
    if (!isGroup && m_list->GetItemText(target, 1) != FirmwareNotFoundText) {
        m_selectedName = m_list->GetItemText(target, 0);
        m_selectedPath = m_list->GetItemText(target, 1);
        // EnterBurning disables the cancel button, so its state keeps a selection change from
        // enabling Download during a burn.
        CWnd* cancel = GetDlgItem(IDCANCEL);
        if (cancel && cancel->IsWindowEnabled())
            EnableDownload(IsConnected());
    } else {
        m_selectedName.clear();
        m_selectedPath.clear();
        EnableDownload(false);
    }
}

// ---- files ----

int CBurnFirmware::AddFirmwareFile(const std::string& path, bool asSegmentFile, bool quiet)
{
    // Both helpers drop their text when quiet is set. The callers treat results 1 and 2 as a file
    // dealt with, and -1 and 0 as nothing gained; 1 stands for a segment file that was not asked
    // for and got no row.
    auto error = [&](const std::string& text) {
        if (!quiet)
            AppendErrorLine(text);
    };
    auto status = [&](const std::string& text) {
        if (!quiet)
            AppendStatusLine(text);
    };

    // The kind comes from the file's header, not from its extension.
    const int kind = ReadFirmwareHeaderKind(path);
    if (kind == FirmwareFileUnreadable) {
        error("Unable to open firmware file.");
        return -1;
    }
    if (kind == FirmwareFileUnknown) {
        error(kUnknownFormat);
        return -1;
    }
    if (kind == FirmwareSegmentFile) {
        if (!asSegmentFile)
            return 1;
        // Segment files share one unavailable text as their name, so the path is what tells them
        // apart.
        if (Item listed = FindChildByPath(m_otherCompatible, path)) {
            ShowAndSelect(listed);
            ReportAlreadyListed(path, quiet);
            return 0;
        }
        ShowAndSelect(Append(m_otherCompatible, FirmwareUnavailableText, path));
        return 2;
    }

    std::vector<int> ids;
    if (ReadHardwareRequirements(path, ids, 8) != FirmwareHeaderFile) {
        error(kUnknownFormat);
        return -1;
    }
    // The hardware id is looked up first, which spares the server reads of
    // IsFirmwareFileCompatible when the file does not list this drive's id.
    if (std::find(ids.begin(), ids.end(), m_hardwareId) == ids.end() || !IsFirmwareFileCompatible(path)) {
        status("This Firmware is not compatible with the Drive.");
        return 2;
    }

    std::string name;
    const int lineKind = ReadFirmwareHeaderLine(path, 1, name);
    if (lineKind != FirmwareHeaderFile)
        return lineKind;

    // The drive's own firmware is exempt from the version limit, so its file can be found even
    // when it is newer than the program.
    if (CompareWithProgramVersion(name, false, m_services.programVersion) > 0 && name != m_driveFirmwareName) {
        status(path + " file is newer than Kavelin.");
        return 0;
    }
    // The first file found wins: once a real path is set, later copies of the same firmware leave
    // it alone.
    if (EqualIgnoringCase(name, m_driveFirmwareName) &&
        (m_currentFirmwarePath.empty() || m_currentFirmwarePath == FirmwareNotFoundText)) {
        m_currentFirmwarePath = path;
        m_upgradePath = path;
    }

    if (name.find(".kff") != std::string::npos) {
        // The sign of order ranks the file against the drive's firmware: below 0 is older, above 0
        // newer. A return value of 0 is something else and means that the names could not be
        // evaluated.
        int order = 0;
        if (CompareFirmwareNames(name, m_driveFirmwareName, order, true,
                                 [this](const std::string& n) { return CompareWithLastRecommended(n); }) == 0) {
            error(kCannotEvaluate);
            return -1;
        }
        if (order < 0) {
            // The same name under another path gets a row of its own, while the same path is
            // reported and not added twice.
            Item listed = FindChildByName(m_otherCompatible, name);
            if (!listed) {
                InsertSorted(m_otherCompatible, name, path);
            } else if (EqualIgnoringCase(m_list->GetItemText(listed, 1), path)) {
                ReportAlreadyListed(path, quiet);
            } else {
                ShowAndSelect(InsertSorted(m_otherCompatible, name, path));
            }
        } else if (order == 0) {
            // A file level with the drive's firmware may have a row in either group, so both are
            // searched. A not-found row receives the real path instead of gaining a twin.
            Item group = m_recommended;
            Item listed = FindChildByName(m_recommended, name);
            if (!listed) {
                group = m_otherCompatible;
                listed = FindChildByName(m_otherCompatible, name);
            }
            if (!listed) {
                InsertSorted(m_recommended, name, path);
            } else if (m_list->GetItemText(listed, 1) == FirmwareNotFoundText) {
                m_list->SetItemText(listed, 1, path);
            } else if (EqualIgnoringCase(m_list->GetItemText(listed, 1), path)) {
                ReportAlreadyListed(path, quiet);
            } else if (group == m_recommended) {
                InsertSorted(m_recommended, name, path);
            } else {
                m_list->SetItemText(listed, 1, path);
            }
        } else {
            Item listed = FindChildByName(m_recommended, name);
            if (!listed) {
                // Added at the end without sorting; during a scan the closing SortGroup call
                // settles the order.
                Append(m_recommended, name, path);
            } else if (m_list->GetItemText(listed, 1) == FirmwareNotFoundText) {
                m_list->SetItemText(listed, 1, path);
            } else if (EqualIgnoringCase(m_list->GetItemText(listed, 1), path)) {
                ReportAlreadyListed(path, quiet);
            } else {
                InsertSorted(m_recommended, name, path);
            }
            if (Item first = m_list->GetChildItem(m_recommended))
                ShowAndSelect(first);
        }
        return 2;
    }

    // Names with a comma are not ranked against the drive. They go to the other group and are told
    // apart by path.
    if (name.find(',') != std::string::npos) {
        if (Item listed = FindChildByPath(m_otherCompatible, path)) {
            ShowAndSelect(listed);
            ReportAlreadyListed(path, quiet);
            return 0;
        }
        ShowAndSelect(Append(m_otherCompatible, name, path));
        return 2;
    }
    if (m_hardwareId < 0)
        error(kUnknownFormat);
    return 2;
}

int CBurnFirmware::ScanFirmwareFolder(const std::string& folder, bool quiet)
{
    // With the error_code overloads, a folder that is missing or can't be opened gives an empty
    // list and a count of 0 instead of an exception.
    std::vector<std::string> files;
    std::error_code failure;
    for (std::filesystem::directory_iterator it(folder, failure), end; !failure && it != end; it.increment(failure)) {
        std::error_code kindFailure;
        if (it->is_regular_file(kindFailure))
            files.push_back(it->path().string());
    }
    // Directory order is unspecified. Sorting makes the outcome repeatable, which matters because
    // the first match for the drive's firmware becomes the current file.
    std::sort(files.begin(), files.end());

    const std::string driveName = Lowered(m_driveFirmwareName);
    int count = 0;
    for (const std::string& path : files) {
        const std::string name = Lowered(FileNameOf(path));
        // A file with pvc in its name is left out for a drive with pvs in its name, and the other
        // way round, except in engineering mode.
        const bool crosswise = (name.find("pvc") != std::string::npos && driveName.find("pvs") != std::string::npos) ||
                               (name.find("pvs") != std::string::npos && driveName.find("pvc") != std::string::npos);
        if (crosswise && !m_services.engineeringMode)
            continue;
        const int result = AddFirmwareFile(path, false, quiet);
        if (result == 1 || result == 2)
            ++count;
    }
    // Ascending order puts the highest name last, where CompareWithLastRecommended looks for it.
    SortGroup(m_recommended, true);
    if (count != 0)
        EnableDownload(IsConnected());
    return count;
}

// ---- handlers ----

void CBurnFirmware::OnBrowseFolder()
{
    try {
        CFolderPickerDialog picker(LastFirmwareFolder().c_str(), 0, this);
        if (picker.DoModal() != IDOK)
            return;
        const std::string chosen = picker.GetFolderPath();
        m_list->DeleteAllItems();
        // The not-found mark belonged to a row that is now deleted. LocateCurrentFirmware stops on
        // a path that is set, so the mark must go before it can search again; a real path is kept.
        if (m_currentFirmwarePath == FirmwareNotFoundText)
            m_currentFirmwarePath.clear();
        CreateFirmwareGroups();
        // The default folder is offered as well, and the check keeps it from being scanned twice
        // when it is the one chosen.
        if (chosen != DefaultFirmwareFolder())
            ScanFirmwareFolder(DefaultFirmwareFolder());
        // The count covers the chosen folder alone. At 0 that folder is not remembered, though
        // files from the default folder may be listed.
        const int count = ScanFirmwareFolder(chosen);
        if (count == 0) {
            AfxMessageBox("No 'Compatible' files found.", MB_OK);
            return;
        }
        LastFirmwareFolder() = chosen;
        if (auto* progress = GetDlgItemAs<CProgressCtrl>(IDC_FIRMWARE_PROGRESS)) {
            progress->SetPos(0);
            progress->SetStep(1);
        }
        // The row for the drive's firmware has to exist before the split so that it is sorted with
        // the rest, and a row has to be selected before UpdateSelection reads the selection.
        LocateCurrentFirmware();
        SortFirmwareGroups();
        SelectFirstFirmware(false);
        UpdateSelection(TVGN_CARET);
    } catch (const std::exception& failure) {
        ShowFailure(failure);
    }
}

void CBurnFirmware::OnBrowseFile()
{
    try {
        CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFileFilter, this);
        dialog.m_request.initialDir = LastFirmwareFolder();
        if (dialog.DoModal() == IDOK) {
            const std::string path = dialog.GetPathName();
            // The .dff extension permits a segment file to be listed. A segment file under another
            // extension returns 1 and gets no row.
            const int result = AddFirmwareFile(path, HasExtension(path, ".dff"), false);
            if (result == 1 || result == 2) {
                LastFirmwareFolder() = FolderOf(path);
                if (auto* progress = GetDlgItemAs<CProgressCtrl>(IDC_FIRMWARE_PROGRESS)) {
                    progress->SetPos(0);
                    progress->SetStep(1);
                }
                EnableDownload(IsConnected());
                LocateCurrentFirmware();
                SortFirmwareGroups();
            }
        }
        // Runs after a cancelled dialog too, and picks up a selection that adding or regrouping
        // has changed.
        UpdateSelection(TVGN_CARET);
        UpdateData(FALSE);
    } catch (const std::exception& failure) {
        ShowFailure(failure);
    }
}
