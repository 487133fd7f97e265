/*
 * Shows one compared part in a modal dialog, the new side above the old one with the change marks
 * between them, and opens the files that belong to it. fill clears everything first and then fills
 * each side that is present, so an absent side shows a placeholder and disabled buttons. The stem
 * of a side's files is kept as the text of a hidden label, from which the button handlers derive
 * their paths. A handler finds its side by the ending of the button's object name, so makeSide and
 * sideOf have to agree on it.
 */
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "bom/companions.h"
#include "bom/text_file.h"
#include "bom_ui/form_compare.h"
#include "bom_ui/forms.h"
#include "bom_ui/pictures.h"
#include "colorbutton/colorbutton.h"
#include "form_parts.h"
#include "myfunctions/colors.h"
#include "myfunctions/messages.h"
#include "platform/image.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "platform/window_class.h"

namespace strukton {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kFormColor = 14408667;
// fittedPicture centres pictures with the literals 65 and 44, half of this box. They must change
// together with these sizes.
constexpr int kBoxWidth = 130;
constexpr int kBoxHeight = 88;

// Examples: 2.5 becomes 2 and 3.5 becomes 4. This relies on the floating-point rounding mode being
// left at its default.
int roundEven(double value) {
    return static_cast<int>(std::nearbyint(value));  // the default rounding: a half to even
}

void reportFailure(const std::string& message) {
    MyFunctions::ShowMessageAtCursor(fromStd(message), "Strukton", MyFunctions::mtError,
                                     MyFunctions::mbOK);
}

// Starts a companion program of the loaded BOM's folder with its arguments, without waiting.
void startViewer(const fs::path& program, const std::vector<std::string>& arguments) {
    auto resolved = platform::shell::resolveProgram(program);
    // The text is prepared for a program that cannot be resolved. In that case startDetached is
    // not called; otherwise it gets the same string for its own error text.
    std::string error = "Cannot find \"" + program.string() + "\"";
    if (!resolved || !platform::process::startDetached(*resolved, arguments, {}, &error))
        reportFailure(error);
}

}  // namespace

TFormCompareDetails::TFormCompareDetails(QWidget* parent) : QDialog(parent) {
    platform::desktop::setFormClassName(this, "TFormCompareDetails");
    setWindowTitle("Compare Details");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(582, 452);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, MyFunctions::WindowsColor(kFormColor));
    setPalette(pal);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeSide(" New ", New, "New"));
    // The marks of the row, in the new group's row of icons.
    auto* changes = new QHBoxLayout;
    changes->addWidget(new QLabel("Changes:", this));
    // Icon i belongs to entry i of kDetailsMarks, and fill relies on the same order. The pictures
    // are set there, not here.
    for (size_t i = 0; i < markIcons.size(); ++i) {
        markIcons[i] = new QLabel(this);
        markIcons[i]->setObjectName(QString("Image%1").arg(i + 3));
        markIcons[i]->setToolTip(fromStd(std::string(bom::kDetailsMarks[i].hint)));
        markIcons[i]->setFixedSize(16, 16);
        changes->addWidget(markIcons[i]);
    }
    changes->addStretch(1);
    layout->addLayout(changes);
    layout->addWidget(makeSide(" Old ", Old, "Old"));
    auto* bottom = new QHBoxLayout;
    auto* logo = new QLabel(this);
    logo->setPixmap(QPixmap::fromImage(StruktonPicture("Logo")));
    CloseBtn = new TColorButton(this);
    CloseBtn->setText("Close");
    bottom->addWidget(logo);
    bottom->addStretch(1);
    bottom->addWidget(CloseBtn);
    layout->addLayout(bottom);
    // Close goes through reject and so ends in done, which clears the dialog.
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Has to come last, as it touches the controls that both makeSide calls create.
    reset();
}

// Builds the controls of one side and stores them in the given struct. The suffix ends the object
// names, for example "Btn2DOld", and that ending is what sideOf reads later.
QWidget* TFormCompareDetails::makeSide(const QString& title, SideControls& side,
                                       const QString& suffix) {
    auto* group = new QGroupBox(title, this);
    auto* grid = new QGridLayout(group);
    side.BOMName = new QLabel(group);
    side.BOMName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    side.BOMName->setObjectName("BOMName" + suffix);
    auto edit = [&](const QString& name) {
        auto* line = new QLineEdit(group);
        line->setReadOnly(true);
        line->setObjectName(name + suffix);
        return line;
    };
    side.EditPartName = edit("EditPartName");
    side.EditAnzahl = edit("EditAnzahl");
    side.EditWeight = edit("EditWeight");
    side.EditMaterial = edit("EditMaterial");
    const std::pair<const char*, QWidget*> rows[] = {
        {"BOM Name:", side.BOMName},        {"Part/Product:", side.EditPartName},
        {"Total Amount:", side.EditAnzahl}, {"Weight (g):", side.EditWeight},
        {"Material:", side.EditMaterial},
    };
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(rows[i].first, group), i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }
    side.Image = new QLabel(group);
    // The extra 2 pixels make room for the border of 1 pixel on each edge: 132 x 90 around a
    // picture of 130 x 88.
    side.Image->setFixedSize(kBoxWidth + 2, kBoxHeight + 2);
    side.Image->setStyleSheet("border: 1px solid silver;");
    grid->addWidget(side.Image, 0, 2, 4, 1);
    // Not meant to be seen: the label only carries the side's file stem for the button handlers.
    side.ImagePfad = new QLabel(group);
    side.ImagePfad->hide();
    auto button = [&](const char* caption, const QString& name) {
        auto* b = new QPushButton(caption, group);
        b->setObjectName(name + suffix);
        return b;
    };
    side.EnlargeImage = button("Enlarge Image", "EnlargeImage");
    side.Btn2D = button("View 2D-Drawing", "Btn2D");
    side.Btn3D = button("View 3D-Data", "Btn3D");
    side.BtnComment = button("View Comment", "BtnComment");
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {side.EnlargeImage, side.Btn2D, side.Btn3D, side.BtnComment})
        buttons->addWidget(b);
    grid->addLayout(buttons, 0, 3, 5, 1);
    // The button pointer is copied into the lambda, which thus holds no reference to the parameter
    // side. Despite their names, the handlers serve both sides and need the pointer to tell them
    // apart.
    connect(side.EnlargeImage, &QPushButton::clicked, this,
            [this, b = side.EnlargeImage] { EnlargeImageNewClick(b); });
    connect(side.Btn2D, &QPushButton::clicked, this, [this, b = side.Btn2D] { Btn2DNewClick(b); });
    connect(side.Btn3D, &QPushButton::clicked, this, [this, b = side.Btn3D] { Btn3DNewClick(b); });
    connect(side.BtnComment, &QPushButton::clicked, this,
            [this, b = side.BtnComment] { BtnCommentNewClick(b); });
    return group;
}

// Scales a picture, up or down, to the largest size that fits the box with its proportions kept,
// and centres it on white. An empty path, an unreadable file or a size of 0 gives the placeholder;
// the size check also keeps the divisions below from dividing by zero.
QImage TFormCompareDetails::fittedPicture(const fs::path& file) {
    platform::image::Image picture;
    if (file.empty() || !platform::image::readAny(file, picture) || picture.width <= 0 ||
        picture.height <= 0)
        return ComparePicture("part_does_not_exist");
    const double w = picture.width, h = picture.height;
    int a = kBoxWidth;
    // The full width is tried first. A 400 x 200 picture becomes 130 x 65 and fits. A 200 x 200
    // picture would be 130 high, so the height is set to 88 and the width follows as 88.
    int b = roundEven(kBoxWidth / (w / h));
    if (b > kBoxHeight) {
        b = kBoxHeight;
        a = roundEven(kBoxHeight / (h / w));
    }
    QImage box(kBoxWidth, kBoxHeight, QImage::Format_RGB32);
    box.fill(Qt::white);
    QPainter painter(&box);
    // 130 x 65 is drawn at (0, 12), since 44 - 32.5 is 11.5 and rounds to 12; 88 x 88 is drawn at
    // (21, 0). The minimum of 1 matters for extreme shapes: 1000 x 1 gives a height of 0.13, which
    // rounds to 0.
    painter.drawImage(
        roundEven(65 - a / 2.0), roundEven(44 - b / 2.0),
        toQImage(platform::image::resizeLanczos3(picture, std::max(a, 1), std::max(b, 1))));
    return box;
}

void TFormCompareDetails::fill(const std::string& mark, const Side& newSide, const Side& oldSide,
                               const fs::path& viewerFolder) {
    // Needed because fillSide leaves an absent side untouched; without it the part shown before
    // could remain there.
    reset();
    viewerFolder_ = viewerFolder;
    const auto lit = bom::litMarks(mark);
    for (size_t i = 0; i < markIcons.size(); ++i) {
        QString icon = fromStd(std::string(bom::kDetailsMarks[i].icon));
        // All marks stay visible: those that do not apply use the picture of the same name with
        // "_gray" added.
        markIcons[i]->setPixmap(QPixmap::fromImage(ComparePicture(lit[i] ? icon : icon + "_gray")));
    }
    fillSide(New, newSide);
    fillSide(Old, oldSide);
}

void TFormCompareDetails::fillSide(SideControls& side, const Side& from) {
    const bom::DetailsSide& d = from.details;
    if (!d.present) return;  // the placeholder stays
    side.BOMName->setText(fromStd(from.bomName));
    side.EditPartName->setText(fromStd(d.name));
    side.EditAnzahl->setText(fromStd(d.quantity));
    side.EditWeight->setText(fromStd(d.weight));
    side.EditMaterial->setText(fromStd(d.material));
    // The stem has no file ending; the handlers for picture, drawing and comment append ".jpg",
    // ".pdf" and ".txt" to it.
    side.ImagePfad->setText(QString::fromStdString(d.stem.string()));
    side.Image->setPixmap(QPixmap::fromImage(fittedPicture(d.picture)));
    // Enlarging is offered for each side that is present, while the other three buttons follow the
    // flags found for the part.
    side.EnlargeImage->setEnabled(true);
    side.Btn2D->setEnabled(d.drawing);
    side.Btn3D->setEnabled(d.data3D);
    side.BtnComment->setEnabled(d.comment);
}

// The empty state shared by the constructor, fill and done. The hidden stem is cleared and the
// buttons are disabled together, so no handler can be started by a click without a part.
void TFormCompareDetails::reset() {
    for (SideControls* side : {&New, &Old}) {
        side->Image->setPixmap(QPixmap::fromImage(ComparePicture("part_does_not_exist")));
        side->BOMName->clear();
        for (QLineEdit* e :
             {side->EditPartName, side->EditAnzahl, side->EditWeight, side->EditMaterial})
            e->clear();
        side->ImagePfad->clear();
        for (QPushButton* b : {side->EnlargeImage, side->Btn2D, side->Btn3D, side->BtnComment})
            b->setEnabled(false);
    }
}

// QDialog ends both accept and reject in done, so one override clears the dialog for either way of
// closing.
void TFormCompareDetails::done(int result) {
    reset();
    QDialog::done(result);
}

// "Btn2DOld" gives Old. Any other ending counts as New, so a new button needs the suffix from
// makeSide to reach the old side.
const TFormCompareDetails::SideControls& TFormCompareDetails::sideOf(QPushButton* pressed) const {
    return pressed->objectName().endsWith("Old") ? Old : New;
}

void TFormCompareDetails::EnlargeImageNewClick(QPushButton* pressed) {
    const std::string stem = sideOf(pressed).ImagePfad->text().toStdString();
    // The viewer comes from the folder given to fill, for the old side as well; only the picture's
    // path depends on the side.
    startViewer(bom::viewerPaths(viewerFolder_).pictorama, {stem + ".jpg"});
}

void TFormCompareDetails::Btn2DNewClick(QPushButton* pressed) {
    const std::string drawing = sideOf(pressed).ImagePfad->text().toStdString() + ".pdf";
    std::string error;
    if (!platform::shell::open(drawing, {}, {}, &error)) reportFailure(error);
}

void TFormCompareDetails::Btn3DNewClick(QPushButton* pressed) {
    const SideControls& side = sideOf(pressed);
    // The kind found decides the viewer: a mesh is opened with the part's name, material and
    // weight, in this order, after the file, while an STL file is passed alone. For another kind
    // nothing is started.
    const bom::Files3D found = bom::files3D(side.ImagePfad->text().toStdString());
    const bom::ViewerPaths viewers = bom::viewerPaths(viewerFolder_);
    if (found.kind == bom::Viewer3D::Mesh)
        startViewer(
            viewers.solidscope,
            {found.file.string(), side.EditPartName->text().toStdString(),
             side.EditMaterial->text().toStdString(), side.EditWeight->text().toStdString()});
    else if (found.kind == bom::Viewer3D::Stl)
        startViewer(viewers.facetraViewer, {found.file.string()});
}

void TFormCompareDetails::BtnCommentNewClick(QPushButton* pressed) {
    const SideControls& side = sideOf(pressed);
    std::string error;
    const fs::path file = side.ImagePfad->text().toStdString() + ".txt";
    bom::CommentLines lines;
    // If the comment cannot be read, its error is shown and no comment window opens.
    if (!bom::readCommentLines(file, lines, &error)) {
        reportFailure(error);
        return;
    }
    QStringList text;
    for (const std::string& line : lines.lines)
        text << fromStd(line);
    // The comment window as for a locked BOM: read-only, only "Close"; nothing is written back.
    TFormComment comment(this);
    comment.commentFile = file;
    comment.locked = true;
    comment.CancelBtnEnabled = false;
    comment.setWindowTitle("Comment of " + side.EditPartName->text());
    comment.Memo1->setPlainText(text.join('\n'));
    // exec blocks until the window is closed, so the local dialog lives long enough. The fields
    // above must be set before it.
    comment.exec();
}

}  // namespace strukton
