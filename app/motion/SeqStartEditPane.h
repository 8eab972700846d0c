/*
 * Pane for choosing the sequence that a start step targets, built on the common action pane.
 */
#pragma once

#include <memory>
#include <string>

#include "app/framework/editing/QVXEditPane.h"
#include "app/motion/ActionEditPane.h"

class CSeqStartEditPane : public CActionEditPane {
    DECLARE_MESSAGE_MAP()

public:
    explicit CSeqStartEditPane(CWnd* parent);
    void OnInitPane() override;
    void ShowData() override;
    void OnTargetChange();
};
