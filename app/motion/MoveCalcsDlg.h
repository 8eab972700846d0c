#pragma once

// The move calculation pane: listens to the edited move, keeps a move
// calculator and its condition form for it, plots every calculated profile
// as velocity over time with the calculator's markers, and fills a table
// with the distance and duration of the acceleration, constant-velocity and
// deceleration stages.

#include <functional>
#include <memory>
#include <string>

#include "app/framework/editing/QVXSetupPane.h"
#include "app/model/motion/IMoveSubscriber.h"
#include "app/motion/CalcSubscriber.h"
#include "platform/ui/PlotX.h"

class CListCtrl;
class CMoveConditionForm;

namespace kv_ii {
class ICalculatorUnits;
class IMoveEditorContext;
class MoveCalculator;
}  // namespace kv_ii

class CMoveCalcsDlg : public CQVXSetupPane, public kv_ii::IMoveSubscriber, public kv_ii::ICalcSubscriber {
public:
    // Null units and context mean the application's.
    explicit CMoveCalcsDlg(CWnd* parent, kv_ii::ICalculatorUnits* units = nullptr,
                           kv_ii::IMoveEditorContext* context = nullptr);
    ~CMoveCalcsDlg() override;

    int GetTemplateId() override;
    BOOL OnInitDialog() override;
    void OnInitPane() override;
    // Sets the plot and the table up, then clears and recalculates.
    void ShowData() override;
    bool Validate() override { return true; }
    bool Apply() override { return true; }
    void OnClosePane() override;

    // A move: the calculator and the form follow it; then recalculates or
    // clears.
    void Update(kv_ii::MoveSource* source, qvx_drive::Move* move) override;
    // The conditions changed: recalculates or clears.
    void Update() override;
    void SetUnitTexts(const std::string& position, const std::string& velocity);
    // Lays the pane out `width` pixels wide (at most its template's width):
    // the plot narrows, down to its smallest, and what stands right of it
    // (details, plot parameters, the condition form) moves along.
    void FitToWidth(int width);
    // The pane's narrowest width.
    int GetMinimumWidth() const;

    // Makes the calculator of a move (CreateMoveCalculator unless replaced).
    using CalculatorFactory =
        std::function<std::unique_ptr<kv_ii::MoveCalculator>(qvx_drive::Move*, kv_ii::ICalculatorUnits*)>;
    void SetCalculatorFactory(CalculatorFactory factory) { m_factory = std::move(factory); }

    CiPlotX& Plot() { return m_plot; }
    CListCtrl* Details() const;
    CMoveConditionForm* GetConditionForm() const { return m_form.get(); }
    kv_ii::MoveCalculator* GetCalculator() const { return m_calculator.get(); }

private:
    void RebuildCalculator(qvx_drive::Move* move);
    void DropForm();
    void CreateForm();
    void Recalculate();
    void PlotProfiles();
    void PlotMarkers();
    void Clear();
    void SetRow(int row, const std::string& distance, const std::string& time);

    CiPlotX m_plot;
    std::string m_positionText = "ct";
    std::string m_velocityText;
    qvx_drive::Move* m_move = nullptr;
    std::unique_ptr<kv_ii::MoveCalculator> m_calculator;
    std::unique_ptr<CMoveConditionForm> m_form;
    CWnd* m_host = nullptr;
    kv_ii::ICalculatorUnits* m_units;
    kv_ii::IMoveEditorContext* m_context;
    bool m_plotCreated = false;
    CalculatorFactory m_factory;
};
