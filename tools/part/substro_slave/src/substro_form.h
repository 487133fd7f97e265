#pragma once
// Substro_slave's body dialog: the bodies its macro handed over, with material, density and
// weight; a body gets a material from a list, a custom material or a fixed weight, or loses its
// material; Apply writes the changed bodies back into the hand-back file for the waiting macro.

#include <filesystem>
#include <optional>

#include "bodies.h"
#include "substro_forms.h"
#include "substro_settings.h"
#include "tooldialog/tool_dialog.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QTableWidget;
class QToolButton;

namespace substro {

class OptionFormTB : public tooldialog::ToolDialog {
public:
    explicit OptionFormTB(const QStringList& arguments);
    ~OptionFormTB() override;

    // The actions, from their buttons, popup entries and the grid's double click.
    void MaterialListClick(bool custom);
    void FixedWeightClick();
    void RemoveMaterialClick(bool withParameters);

    const BodyTable& bodies() const { return bodies_; }
    const std::filesystem::path& handshakePfad() const { return HandshakePfad; }
    char systemDezimalSeparator() const { return SystemDezimalSeparator; }
    const SubstroState& shared() const { return state_; }

    QLabel* PartLabel = nullptr;
    QLabel* WeightLabel = nullptr;
    QToolButton* MatListBtn = nullptr;
    QToolButton* FixedWeightBtn = nullptr;
    QToolButton* CustomMatBtn = nullptr;
    QToolButton* RemoveMatBtn = nullptr;
    QToolButton* RemoveAllBtn = nullptr;
    QCheckBox* FastApply = nullptr;
    QCheckBox* EDBParams = nullptr;
    QTableWidget* Grid = nullptr;
    QMenu* GridMenu = nullptr;
    QAction* MatListItem = nullptr;
    QAction* CustomMatItem = nullptr;
    QAction* FixedWeightItem = nullptr;
    QAction* RemoveMatItem = nullptr;
    QAction* RemoveAllItem = nullptr;

    // The secondary windows, created in this order after the body dialog.
    FormMatList* MatList = nullptr;
    FormFakeWeight* FakeWeight = nullptr;
    FormMatListePfad* MatListePfad = nullptr;
    FormModify* Modify = nullptr;
    FormCustomMat* CustomMat = nullptr;
    FormAddMat* AddMat = nullptr;

protected:
    void readToolOptions() override;
    void writeToolOptions() override;
    bool validateToolInputs() override;
    void place() override;
    void storeGeometry() override;

private:
    std::optional<size_t> currentBody() const;
    void fillGrid();
    void showRow(size_t row);
    void paintRows();
    void updateActions();
    void afterChange();

    SubstroState state_;
    std::filesystem::path HandshakePfad;
    std::string handBackPathProblem_;  // why there is no hand-back path (no temporary folder)
    char SystemDezimalSeparator = '.';
    BodyDialogSettings settings_;
    BodyTable bodies_;
    // Messages and the fast start wait until the dialog stands on the screen.
    std::vector<std::string> pendingErrors_;
    bool fastApplyPending_ = false;
};

}  // namespace substro
