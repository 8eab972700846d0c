// Dialog 583 of the EtherCAT PDO mapping pages, 474 by 299 dialog units, in
// one frame: the tree on the left with the capacity bar under it, the list
// with its three buttons on the right and the preset and export buttons
// under the list.

#include "app/resources/EtherCatPdoMappingResources.h"

namespace kv_resources {

namespace {

constexpr DWORD kOff = WS_DISABLED;

constexpr DlgControl kControls[] = {
    dlg::GROUPBOX("PDO Mapping", IDC_STATIC, 7, 7, 460, 285),
    dlg::LTEXT("Available Objects:", IDC_STATIC, 15, 20, 100, 9),
    dlg::CONTROL("", IDC_PDO_TREE, CtlKind::Tree,
                 TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 15, 31,
                 150, 230),
    dlg::LTEXT("Mapping Capacity:", IDC_STATIC, 15, 270, 62, 9),
    dlg::CONTROL("", IDC_PDO_CAPACITY, CtlKind::Progress, WS_BORDER, 78, 269, 87, 10),
    dlg::LTEXT("Object Assignments:", IDC_STATIC, 175, 20, 100, 9),
    dlg::CONTROL("", IDC_PDO_LIST, CtlKind::ListView,
                 LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 175, 31, 254, 230),
    dlg::PUSHBUTTON("", IDC_PDO_MOVE_UP, 436, 31, 22, 20, BS_OWNERDRAW | kOff | WS_TABSTOP),
    dlg::PUSHBUTTON("", IDC_PDO_MOVE_DOWN, 436, 55, 22, 20, BS_OWNERDRAW | kOff | WS_TABSTOP),
    dlg::PUSHBUTTON("", IDC_PDO_REMOVE, 436, 79, 22, 20, BS_OWNERDRAW | kOff | WS_TABSTOP),
    dlg::PUSHBUTTON("Load Preset", IDC_PDO_LOAD_PRESET, 175, 267, 60, 14, WS_TABSTOP),
    dlg::PUSHBUTTON("Export XML", IDC_PDO_EXPORT, 241, 267, 60, 14, WS_TABSTOP),
};

constexpr DlgTemplate kMapping{IDD_ETHERCAT_PDO_MAPPING, "", 0, 0, 474, 299, WS_CHILD, "MS Shell Dlg", 8, kControls};

}  // namespace

const DlgTemplate& EtherCatPdoMappingTemplate()
{
    return kMapping;
}

void RegisterEtherCatPdoMappingResources()
{
    RegisterPdoMappingResources();
    CResourceTable::Instance().AddDialog(kMapping);
}

}  // namespace kv_resources
