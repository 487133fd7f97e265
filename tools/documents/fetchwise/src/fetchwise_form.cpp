/*
 * Lets the user browse a project folder, filter its files by name and type, and hand the chosen
 * document to CATIA through a macro file. FolderModel feeds a detail tree and an icon list, which
 * ShellList keeps on one root folder and one selection model; its signals drive OptionFormTB.
 * readToolOptions restores the stored settings, a selection sets DateiPfad and the two buttons,
 * and OpenBtnClick or InsertBtnClick writes the macro through handOver and closes. Only a
 * successful handover sets RememberThisPath, which storeGeometry consults when saving. The two
 * builds differ in buttons, placement and how the macro is started.
 */
#include "fetchwise_form.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "myfunctions/controls.h"
#include "myfunctions/lists.h"
#include "myfunctions/messages.h"
#include "myfunctions/settings.h"
#include "outlookbtn/outlookbtn.h"
#include "platform/catia.h"
#include "platform/desktop.h"
#include "platform/process.h"
#include "platform/screens.h"
#include "platform/temp_folder.h"

namespace fetchwise {
namespace {

using namespace MyFunctions;
namespace desktop = platform::desktop;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

std::string s(const QString& q) {
    return q.toStdString();
}

QImage picture(const char* name) {
    return QImage(QString(":/fetchwise/pictures/%1.png").arg(name));
}

// The older launcher's window, which the older build places itself under and hands its macros
// to.
desktop::WindowHandle olderLauncher() {
    // Looked up anew at each call, so a launcher that appeared or ended while the dialog was open
    // is taken into account.
    return desktop::findWindow("TForm1", std::string_view("Quillmast"));
}

}  // namespace

void FolderModel::setThumbnails(bool on) {
    if (on == thumbnails_) return;
    thumbnails_ = on;
    // Only the decoration of column 0 depends on the flag, so the views are told to redraw just
    // that. An empty folder has no last row to name in the range and needs no signal.
    if (rowCount(index(rootPath())) > 0)
        emit dataChanged(index(0, 0, index(rootPath())),
                         index(rowCount(index(rootPath())) - 1, 0, index(rootPath())),
                         {Qt::DecorationRole});
}

QVariant FolderModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DecorationRole || index.column() != 0)
        return QFileSystemModel::data(index, role);
    const QFileInfo info = fileInfo(index);
    if (!thumbnails_ || !info.isFile()) return typeIcon(index);
    // The modification time is part of the key, so a file that is saved again gets a new key and a
    // fresh preview instead of the old one.
    const QString cacheKey =
        info.absoluteFilePath() + "|" + QString::number(info.lastModified().toMSecsSinceEpoch());
    auto found = previews_.constFind(cacheKey);
    // A null pixmap in the cache means that the file was tried and is no readable picture. It
    // shows the type's icon without being opened again at each repaint.
    if (found != previews_.constEnd()) return found->isNull() ? typeIcon(index) : QVariant(*found);
    // A picture is previewed, scaled into the thumbnail; anything else shows its type's icon.
    const QImage image = thumbnailPicture(info.absoluteFilePath());
    const QPixmap preview = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    previews_.insert(cacheKey, preview);
    return preview.isNull() ? typeIcon(index) : QVariant(preview);
}

QVariant FolderModel::typeIcon(const QModelIndex& index) const {
    const QVariant icon = QFileSystemModel::data(index, Qt::DecorationRole);
    if (!icon.value<QIcon>().isNull()) return icon;
    // A desktop without icons for the types: the style's own file and folder icons.
    return QApplication::style()->standardIcon(isDir(index) ? QStyle::SP_DirIcon
                                                            : QStyle::SP_FileIcon);
}

// Returns a null image for a file that cannot be read as a picture. Images without a colour table
// are scaled by the reader while decoding, which avoids holding the full size. Images with one are
// read whole, because their pixels are table indexes, and go through averagedDown when they
// shrink.
QImage thumbnailPicture(const QString& path) {
    QImageReader reader(path);
    if (!reader.canRead()) return {};
    const QImage::Format format = reader.imageFormat();
    const bool colourTable = format == QImage::Format_Mono || format == QImage::Format_MonoLSB ||
                             format == QImage::Format_Indexed8;
    QSize size = reader.size();
    // A format may not tell its size before decoding; the image is then read in full and scaled at
    // the end.
    if (size.isValid() && !colourTable) {
        size.scale(FolderModel::kThumbnailSize, Qt::KeepAspectRatio);
        reader.setScaledSize(size);
    }
    const QImage image = reader.read();
    if (image.isNull()) return {};
    // Taken from the decoded image and already in its proportions, so ignoring the aspect ratio in
    // the last line does not distort it.
    const QSize target = image.size().scaled(FolderModel::kThumbnailSize, Qt::KeepAspectRatio);
    if (image.size() == target) return image;
    // A small image that has to grow has nothing to average and goes to the general scaling below.
    if (target.width() < image.width() && image.colorCount() > 0)
        return averagedDown(image, target);
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Shrinks a colour-table image by averaging the colours of the source pixels that fall into each
// result pixel. From 5 columns to 2, the source columns map to 0, 0, 0, 1, 1, so the result
// columns cover 3 and 2. From 5 rows to 2, the row ends are 2 and 5, so the result rows cover 2
// and 3.
QImage averagedDown(const QImage& image, QSize size) {
    const QImage::Format format = image.format();
    // A null image answers an empty size, an enlargement or another pixel format. As the result is
    // never larger than the source, each result column and row covers at least one source pixel,
    // and the divisor below cannot be zero.
    if (size.isEmpty() || size.width() > image.width() || size.height() > image.height() ||
        (format != QImage::Format_Mono && format != QImage::Format_MonoLSB &&
         format != QImage::Format_Indexed8))
        return {};
    QList<QRgb> colours = image.colorTable();
    // Premultiplied colours weigh by their opacity, so the hidden colour of a transparent pixel
    // does not tint the average.
    for (QRgb& colour : colours)
        colour = qPremultiply(colour);
    const int width = image.width(), height = image.height();
    const int columns = size.width(), rows = size.height();
    // Each source column adds into one result column; a result pixel averages all it covers.
    std::vector<int> columnOf(size_t(width), 0);
    std::vector<int> covered(size_t(columns), 0);
    for (int x = 0; x < width; ++x) {
        // The product is formed in 64 bits, so a wide image cannot overflow it.
        columnOf[size_t(x)] = int(qint64(x) * columns / width);
        ++covered[size_t(columnOf[size_t(x)])];
    }
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    // Four sums for each result column, in the order alpha, red, green, blue; they are reset for
    // each result row.
    std::vector<quint64> sums(size_t(columns) * 4);
    int y = 0;
    for (int row = 0; row < rows; ++row) {
        std::fill(sums.begin(), sums.end(), 0);
        // y carries on from the previous result row, so each source row is read exactly once, and
        // the last row end equals the height.
        const int rowEnd = int(qint64(row + 1) * height / rows);
        const int sourceRows = rowEnd - y;
        for (; y < rowEnd; ++y) {
            const uchar* line = image.constScanLine(y);
            for (int x = 0; x < width; ++x) {
                // The two one-bit formats differ in bit order. Pixel 10 lies in byte 1 as bit 2:
                // Format_Mono counts from the high end and shifts by 5, Format_MonoLSB shifts by
                // 2. The indexed format has one byte for each pixel.
                const int index = format == QImage::Format_Mono
                                      ? (line[x >> 3] >> (7 - (x & 7))) & 1
                                  : format == QImage::Format_MonoLSB ? (line[x >> 3] >> (x & 7)) & 1
                                                                     : line[x];
                // An index beyond the colour table counts as fully transparent instead of reading
                // past its end.
                const QRgb colour = index < colours.size() ? colours[index] : 0;
                quint64* sum = &sums[size_t(columnOf[size_t(x)]) * 4];
                sum[0] += qAlpha(colour);
                sum[1] += qRed(colour);
                sum[2] += qGreen(colour);
                sum[3] += qBlue(colour);
            }
        }
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(row));
        for (int column = 0; column < columns; ++column) {
            const quint64 count = quint64(sourceRows) * quint64(covered[size_t(column)]);
            const quint64* sum = &sums[size_t(column) * 4];
            // The premultiplied colour sums never exceed the alpha sum, so after the division no
            // colour exceeds its alpha, as the result format requires.
            out[column] = qRgba(int(sum[1] / count), int(sum[2] / count), int(sum[3] / count),
                                int(sum[0] / count));
        }
    }
    return result;
}

ShellList::ShellList(QWidget* parent) : QWidget(parent) {
    model_ = new FolderModel(this);
    model_->setFilter(QDir::AllEntries | QDir::AllDirs | QDir::NoDotAndDotDot);
    // Entries that do not match are hidden, not greyed; folders always show.
    model_->setNameFilterDisables(false);
    model_->setRootPath(QString());

    detail_ = new QTreeView(this);
    detail_->setObjectName("DetailList");
    detail_->setModel(model_);
    detail_->setRootIsDecorated(false);
    // The tree is used as a flat list of one folder; a subfolder is entered by double-click
    // through setFolder, not unfolded in place.
    detail_->setItemsExpandable(false);
    detail_->setSortingEnabled(true);
    detail_->sortByColumn(0, Qt::AscendingOrder);
    detail_->setSelectionBehavior(QAbstractItemView::SelectRows);
    detail_->setSelectionMode(QAbstractItemView::SingleSelection);
    detail_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, mouse moves would arrive only while a button is held. They go to the
    // viewport, so the event filter sits there and turns them into mouseMovedInDetail.
    detail_->setMouseTracking(true);
    detail_->viewport()->installEventFilter(this);
    // Size, type and date as wide as what they show; the name's width is the user's.
    for (int column = 1; column < model_->columnCount(); ++column)
        detail_->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    detail_->header()->setStretchLastSection(false);

    icons_ = new QListView(this);
    icons_->setObjectName("IconList");
    icons_->setModel(model_);
    // This replaces the selection model that setModel gave the icon list, so it has to come after
    // setModel. Both views then report through the one connection to selectionChanged below.
    icons_->setSelectionModel(detail_->selectionModel());
    icons_->setViewMode(QListView::IconMode);
    icons_->setResizeMode(QListView::Adjust);
    icons_->setMovement(QListView::Static);
    icons_->setWordWrap(true);
    icons_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    stack_ = new QStackedWidget(this);
    stack_->addWidget(detail_);
    stack_->addWidget(icons_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);

    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(detail_), static_cast<QAbstractItemView*>(icons_)}) {
        connect(view, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& index) { emit doubleClicked(model_->filePath(index)); });
    }
    connect(detail_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit selectionChanged(); });
}

// Moves both views to the folder. folder_ is stored first, because slots of folderChanged read it
// back through folder(). An empty path is accepted too and leaves goUp without effect.
void ShellList::setFolder(const QString& folder) {
    folder_ = folder;
    const QModelIndex root = model_->setRootPath(folder);
    detail_->setRootIndex(root);
    icons_->setRootIndex(root);
    // A selection left over from the previous folder would still be returned by selectedPath.
    detail_->selectionModel()->clear();
    emit folderChanged();
}

void ShellList::setNamePattern(const QString& pattern) {
    model_->setNameFilters({pattern});
}

// Cascade and Thumbnail share the icon list and differ in icon size and in whether the model
// supplies previews; Detail uses the tree.
void ShellList::setViewMode(ViewMode mode) {
    mode_ = mode;
    model_->setThumbnails(mode == ViewMode::Thumbnail);
    if (mode == ViewMode::Detail) {
        stack_->setCurrentWidget(detail_);
        return;
    }
    const QSize iconSize =
        mode == ViewMode::Thumbnail ? FolderModel::kThumbnailSize : QSize(32, 32);
    icons_->setIconSize(iconSize);
    // The extra 40 pixels each way leave room for the name: icons of 32 by 32 get cells of 72 by
    // 72.
    icons_->setGridSize(iconSize + QSize(40, 40));
    stack_->setCurrentWidget(icons_);
}

void ShellList::goUp() {
    if (folder_.isEmpty()) return;
    QDir dir(folder_);
    // The comparison keeps the list from being reset to the same folder when there is no parent
    // left to go to.
    if (dir.cdUp() && dir.absolutePath() != QDir(folder_).absolutePath())
        setFolder(dir.absolutePath());
}

QString ShellList::selectedPath() const {
    const QModelIndexList rows = detail_->selectionModel()->selectedRows();
    if (rows.isEmpty()) return {};
    return model_->filePath(rows.first());
}

int ShellList::firstColumnWidth() const {
    return detail_->columnWidth(0);
}

void ShellList::setFirstColumnWidth(int width) {
    detail_->setColumnWidth(0, width);
}

QAbstractItemView* ShellList::currentView() const {
    return static_cast<QAbstractItemView*>(stack_->currentWidget());
}

bool ShellList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == detail_->viewport() && event->type() == QEvent::MouseMove)
        emit mouseMovedInDetail();
    // The move is only observed; it still reaches the view.
    return QWidget::eventFilter(watched, event);
}

// Builds the controls and connects them, but loads no stored choices apart from the window size;
// readToolOptions fills in the rest. Both builds end up with the same member pointers, so the
// handlers need not know which kind of button they have.
OptionFormTB::OptionFormTB(Build build, const QStringList& arguments)
    : ToolDialog(fetchwise::parameters(), arguments),
      build_(build),
      key_(fetchwise::settingsKey(build, settings().regKey())) {
    setWindowTitle("Fetchwise");
    QWidget* area = contentArea();

    // File name filter.
    auto* nameGroup = new QGroupBox(" File Name Filter ", area);
    Edit1 = new QLineEdit(nameGroup);
    Edit1->setObjectName("Edit1");
    // The filter catches Enter in this field, which would otherwise go on to the dialog.
    Edit1->installEventFilter(this);
    auto* nameRow = new QHBoxLayout(nameGroup);
    nameRow->addWidget(Edit1, 1);
    if (build_ == Build::Slave) {
        auto* refresh = new TOutlookBtn(nameGroup);
        refresh->setBitmap(picture("refresh"));
        refresh->setToolTip("Reset");
        auto* search = new TOutlookBtn(nameGroup);
        search->setBitmap(picture("search"));
        search->setToolTip("Search");
        for (TOutlookBtn* button : {refresh, search}) {
            button->setStyle(TOutlookBtn::bsMSOffice);
            button->setFixedSize(26, 26);
        }
        connect(refresh, &TOutlookBtn::clicked, this, [this] { RefreshBtnClick(); });
        connect(search, &TOutlookBtn::clicked, this, [this] { PartsClick(); });
        RefreshBtn = refresh;
        SearchBtn = search;
    } else {
        auto* refresh = new QPushButton(
            QIcon(QPixmap::fromImage(TOutlookBtn::TransparentBitmap(picture("refresh")))), "",
            nameGroup);
        auto* search = new QPushButton("Search", nameGroup);
        connect(refresh, &QPushButton::clicked, this, [this] { RefreshBtnClick(); });
        connect(search, &QPushButton::clicked, this, [this] { PartsClick(); });
        RefreshBtn = refresh;
        SearchBtn = search;
    }
    // Both branches have set the two pointers by now, so names and layout are given once for
    // either kind of button.
    RefreshBtn->setObjectName("RefreshBtn");
    SearchBtn->setObjectName("SearchBtn");
    nameRow->addWidget(RefreshBtn);
    nameRow->addWidget(SearchBtn);

    // File type and view.
    auto* typeGroup = new QGroupBox(" File Type Filter ", area);
    auto* typeRow = new QHBoxLayout(typeGroup);
    // Radio buttons with the same parent exclude one another, so the group passed here decides
    // which choices belong together: one file type and, independently, one view.
    auto radio = [](const char* caption, const char* name, QWidget* parent, QHBoxLayout* row) {
        auto* button = new QRadioButton(caption, parent);
        button->setObjectName(name);
        row->addWidget(button);
        return button;
    };
    All = radio("All", "All", typeGroup, typeRow);
    Parts = radio("Parts", "Parts", typeGroup, typeRow);
    Products = radio("Products", "Products", typeGroup, typeRow);
    Drawings = radio("Drawings", "Drawings", typeGroup, typeRow);
    Parts->setChecked(true);
    auto* viewGroup = new QGroupBox(" View Mode ", area);
    auto* viewRow = new QHBoxLayout(viewGroup);
    DetailView = radio("Detail", "DetailView", viewGroup, viewRow);
    CascadeView = radio("Cascade", "CascadeView", viewGroup, viewRow);
    ThumbnailView = radio("Thumbnail", "ThumbnailView", viewGroup, viewRow);
    DetailView->setChecked(true);
    // clicked is emitted for the user's clicks and not by setChecked, so restoring the options
    // does not run these handlers.
    for (QRadioButton* button : {All, Parts, Products, Drawings})
        connect(button, &QRadioButton::clicked, this, [this] { PartsClick(); });
    for (QRadioButton* button : {DetailView, CascadeView, ThumbnailView})
        connect(button, &QRadioButton::clicked, this, [this] { DetailViewClick(); });

    auto* topRow = new QGridLayout;
    topRow->addWidget(nameGroup, 0, 0);
    topRow->addWidget(typeGroup, 0, 1);
    topRow->addWidget(viewGroup, 0, 2);
    topRow->setColumnStretch(0, 1);
    // The grid and its groups are kept because resizeEvent moves the view group to another cell
    // when the window gets narrow.
    filters_ = topRow;
    nameGroup_ = nameGroup;
    typeGroup_ = typeGroup;
    viewGroup_ = viewGroup;

    // The project folder: the folder box with its recent folders and the grip that widens it.
    pathRow_ = new QWidget(area);
    // This row has no layout. Its children sit at fixed positions, and layoutPathRow moves the
    // grip whenever the width of the folder box changes.
    pathRow_->setFixedHeight(28);
    auto* pathLabel = new QLabel("Path: ", pathRow_);
    pathLabel->setGeometry(0, 6, 32, 16);
    UpfolderBtn = new QPushButton(pathRow_);
    UpfolderBtn->setObjectName("UpfolderBtn");
    UpfolderBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    UpfolderBtn->setGeometry(32, 2, 24, 24);
    if (build_ == Build::Slave) {
        auto* open = new TOutlookBtn(nameGroup);
        open->setBitmap(style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(20, 20).toImage());
        open->setStyle(TOutlookBtn::bsMSOffice);
        open->setFixedSize(26, 26);
        open->setToolTip("Open new project folder");
        nameRow->insertWidget(0, open);
        connect(open, &TOutlookBtn::clicked, this, [this] { OpenProjectBtnClick(); });
        OpenProjectBtn = open;
    } else {
        auto* open = new QPushButton(pathRow_);
        open->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        // The button ends at 56 + 24 = 80, where layoutPathRow starts the folder box.
        open->setGeometry(56, 2, 24, 24);
        connect(open, &QPushButton::clicked, this, [this] { OpenProjectBtnClick(); });
        OpenProjectBtn = open;
    }
    OpenProjectBtn->setObjectName("OpenProjectBtn");
    LastPath = new QComboBox(pathRow_);
    LastPath->setObjectName("LastPath");
    LastPath->setEditable(true);  // shows any folder as its text; typing is ignored
    LastPath->lineEdit()->setReadOnly(true);
    LastPath->setInsertPolicy(QComboBox::NoInsert);
    // The box is as wide as the user drags it; its recent folders show whole in the list.
    MyFunctions::DropDownShowsEntriesWhole(LastPath);
    LastPath->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(LastPath);
    Deleteitem1 = PopupMenu1->addAction("Remove current project folder  from list");
    ImageAnfasser = new QLabel(pathRow_);
    ImageAnfasser->setObjectName("ImageAnfasser");
    ImageAnfasser->setPixmap(style()->standardIcon(QStyle::SP_ArrowRight).pixmap(16, 16));
    ImageAnfasser->setCursor(Qt::SizeHorCursor);
    ImageAnfasser->installEventFilter(this);
    Timer1 = new QTimer(this);
    // While the grip is held, the pointer is polled at this interval; the timer starts with the
    // press and stops with the release.
    Timer1->setInterval(25);

    JamShellList1 = new ShellList(area);
    JamShellList1->setObjectName("JamShellList1");

    // One close button and the two that hand a document to CATIA.
    applyButton()->hide();
    // The cancel button belongs to the base dialog and is reached by its object name, which
    // therefore has to stay the same there.
    CancelBtn = findChild<QPushButton*>("CancelBtn");
    CancelBtn->setText(" Cancel");
    LoadBtn = new QPushButton(" Load", area);
    LoadBtn->setObjectName("LoadBtn");
    InsertBtn = new QPushButton(" Insert Component", area);
    InsertBtn->setObjectName("InsertBtn");
    // Both stay disabled until JamShellList1Click finds a selected file that qualifies.
    LoadBtn->setEnabled(false);
    InsertBtn->setEnabled(false);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(InsertBtn);
    actions->addWidget(LoadBtn);

    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(topRow);
    layout->addWidget(pathRow_);
    layout->addWidget(JamShellList1, 1);
    layout->addLayout(actions);

    setMinimumSize(500, 300);
    resize(ReadRegInteger(key_, "Width", 1008), ReadRegInteger(key_, "Height", 570));
    // Moved by its own size, the window lies wholly left of and above the origin until place()
    // gives it its position.
    move(-width(), -height());

    connect(LoadBtn, &QPushButton::clicked, this, [this] { OpenBtnClick(); });
    connect(InsertBtn, &QPushButton::clicked, this, [this] { InsertBtnClick(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { followColumnWidth(); });
    connect(JamShellList1, &ShellList::selectionChanged, this, [this] { JamShellList1Click(); });
    connect(JamShellList1, &ShellList::doubleClicked, this,
            [this](const QString& path) { JamShellList1DblClick(path); });
    connect(JamShellList1, &ShellList::folderChanged, this, [this] { showFolderInBox(); });
    connect(JamShellList1, &ShellList::mouseMovedInDetail, this, [this] {
        if (JamShellList1->viewMode() == ViewMode::Detail) followColumnWidth();
    });
    // activated is emitted for a choice by the user, not when code sets the index;
    // Deleteitem1Click therefore calls LastPathChange itself.
    connect(LastPath, &QComboBox::activated, this, [this](int index) { LastPathChange(index); });
    connect(LastPath, &QComboBox::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(LastPath->mapToGlobal(at)); });
    connect(Deleteitem1, &QAction::triggered, this, [this] { Deleteitem1Click(); });
    connect(UpfolderBtn, &QPushButton::clicked, this, [this] { UpfolderBtnClick(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

FileType OptionFormTB::fileType() const {
    if (All->isChecked()) return FileType::All;
    if (Products->isChecked()) return FileType::Products;
    if (Drawings->isChecked()) return FileType::Drawings;
    return FileType::Parts;
}

// Puts the stored options into the controls and then applies them to the list. The order matters
// in several places, because some setters fire signals whose handlers write the same members.
void OptionFormTB::readToolOptions() {
    // FormShow.
    RememberThisPath = false;
    const Options o = fetchwise::readOptions(key_);
    resize(o.width, o.height);
    move(-width(), -height());
    Edit1->setText(q(o.searchString));
    All->setChecked(o.fileType == FileType::All);
    Parts->setChecked(o.fileType == FileType::Parts);
    Products->setChecked(o.fileType == FileType::Products);
    Drawings->setChecked(o.fileType == FileType::Drawings);
    // Assigned after the search text, because setText fires textChanged, and followColumnWidth
    // would then overwrite the stored width with the current one.
    ColumnWidth = o.columnWidth0;
    DetailView->setChecked(o.view == ViewMode::Detail);
    CascadeView->setChecked(o.view == ViewMode::Cascade);
    ThumbnailView->setChecked(o.view == ViewMode::Thumbnail);
    LastPath->setFixedWidth(o.lastPathWidth);
    LastPath->clear();
    for (const std::string& folder : o.recentFolders)
        LastPath->addItem(q(folder));
    // The first entry added to an empty box becomes its current one. The index is taken back so
    // that the box shows the stored path below and no recent folder counts as chosen.
    LastPath->setCurrentIndex(-1);
    LastPath->setEditText(q(o.path));
    // Without a stored path the list keeps its root and DateiPfad stays as it is.
    if (!o.path.empty()) {
        JamShellList1->setFolder(q(o.path));
        DateiPfad = q(o.path);
    }
    layoutPathRow();
    // The radio buttons were set without emitting clicked, so view and filter are applied here.
    // The view comes first, because PartsClick asks the list for its view mode.
    DetailViewClick();
    PartsClick();
}

void OptionFormTB::place() {
    // Centred on the screen, or under the older launcher's window: no stored place.
    // All in the dialog's own pixels, which a display scale makes larger than the screen's.
    const QRect frame = frameGeometry();
    const desktop::Rect screen = desktop::formPrimaryScreen();
    const tooldialog::ScreenRect bounds{screen.left, screen.top, screen.width, screen.height};
    std::optional<tooldialog::ScreenRect> launcher;
    if (build_ == Build::Slave) {
        // Without a launcher window the optional stays empty, and slavePlacement gets only the
        // dialog's size and the screen.
        if (auto shown = desktop::windowRect(olderLauncher())) {
            const desktop::Rect rect = desktop::toFormPixels(*shown);
            launcher = tooldialog::ScreenRect{rect.left, rect.top, rect.width, rect.height};
        }
    }
    // The frame's size is used, so title bar and borders count in the placement.
    const tooldialog::FormPosition at =
        slavePlacement(launcher, frame.width(), frame.height(), bounds);
    setGeometry(QRect(QPoint(at.left, at.top), size()));
    // A dialog larger than the screen (a large display scale) is fitted to it, its title bar on it.
    desktop::fitIntoWorkArea(this);
}

void OptionFormTB::PartsClick() {
    // The filter rule.
    JamShellList1->setNamePattern(q(filterPattern(s(Edit1->text()), fileType())));
    // The tracked width is put back after the filter change and then read again, so ColumnWidth
    // ends up as the width the column really has.
    if (JamShellList1->viewMode() == ViewMode::Detail)
        JamShellList1->setFirstColumnWidth(ColumnWidth);
    followColumnWidth();
}

void OptionFormTB::RefreshBtnClick() {
    // Clearing the text only triggers followColumnWidth; the filter changes with the explicit call
    // that follows.
    Edit1->clear();
    PartsClick();
}

void OptionFormTB::DetailViewClick() {
    if (ThumbnailView->isChecked()) {
        JamShellList1->setViewMode(ViewMode::Thumbnail);
    } else if (CascadeView->isChecked()) {
        JamShellList1->setViewMode(ViewMode::Cascade);
    } else {
        JamShellList1->setViewMode(ViewMode::Detail);
        // Set again on each return to the detail view, so the column has the width last tracked.
        JamShellList1->setFirstColumnWidth(ColumnWidth);
    }
}

// The header's own resize signal is not used. The width is picked up at mouse moves over the list,
// typing, filtering and double clicks, and storeGeometry saves the value last taken.
void OptionFormTB::followColumnWidth() {
    ColumnWidth = JamShellList1->firstColumnWidth();
}

void OptionFormTB::JamShellList1Click() {
    const QString selected = JamShellList1->selectedPath();
    if (selected.isEmpty()) return;  // without a selection nothing changes
    // DateiPfad is the one path that both handover buttons use. It may also be a folder, for which
    // they check again before writing a macro.
    DateiPfad = selected;
    const std::filesystem::path path = s(DateiPfad);
    InsertBtn->setEnabled(insertable(path));
    LoadBtn->setEnabled(loadable(path));
}

// A loadable document acts like the Load button, with the path taken from the signal and not from
// the selection. A folder is opened in the list, and any other file leaves the list where it is.
void OptionFormTB::JamShellList1DblClick(const QString& path) {
    followColumnWidth();
    if (loadable(s(path))) {
        DateiPfad = path;
        OpenBtnClick();
        return;
    }
    if (QFileInfo(path).isDir()) JamShellList1->setFolder(path);
    showFolderInBox();
}

void OptionFormTB::showFolderInBox() {
    // Every folder change of the list shows in the folder box.
    LastPath->setEditText(JamShellList1->folder());
}

// Shows the chosen recent folder, or offers to delete its entry when the folder no longer exists.
// The text is copied first, since the entry may be removed below.
void OptionFormTB::LastPathChange(int index) {
    if (index < 0) return;
    const QString folder = LastPath->itemText(index);
    // The name filter is dropped so that it does not hide the files of the newly chosen folder.
    Edit1->clear();
    PartsClick();
    if (QFileInfo(folder).isDir()) {
        JamShellList1->setFolder(folder);
        JamShellList1->setFirstColumnWidth(ColumnWidth);
        return;
    }
    if (ShowMessageAtCursor(
            "Selected directory does not exist. Would you like to delete this entry?",
            "Quillmast - Dierctory not found", mtInformation, mbYes | mbNo) == mrYes)
        LastPath->removeItem(index);
    // Whatever the answer, the list goes back to the empty root, and through folderChanged the box
    // text is emptied as well.
    JamShellList1->setFolder(QString());
}

void OptionFormTB::Deleteitem1Click() {
    const int index = LastPath->currentIndex();
    // No entry is current after loading, when the box shows only the stored path as text; there is
    // nothing to remove then.
    if (index < 0) return;
    LastPath->removeItem(index);
    if (LastPath->count() == 0) return;
    // Removing entry 2 moves on to entry 1; removing entry 0 moves on to the one that took its
    // place. That folder is opened as if the user had chosen it.
    const int above = std::max(0, index - 1);
    LastPath->setCurrentIndex(above);
    LastPathChange(above);
}

void OptionFormTB::OpenProjectBtnClick() {
    QFileDialog dialog(this, "Open new project folder", LastPath->currentText());
    // The column widths below are set on the dialog's own tree views, which exist as child widgets
    // only in Qt's dialog and not in the desktop's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Its list's columns as wide as their dates and types in this desktop's font.
    for (QTreeView* list : dialog.findChildren<QTreeView*>())
        list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Cancelling leaves list and box unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString folder = dialog.selectedFiles().first();
    // The folder does not enter the recent list here; storeGeometry adds the list's folder once a
    // macro has been written.
    JamShellList1->setFolder(folder);
    LastPath->setEditText(folder);
}

void OptionFormTB::UpfolderBtnClick() {
    JamShellList1->goUp();
}

// Keeps the pointer position and the box width at the press. Each timer tick works from these two,
// not from the previous tick, so a width cut off at a limit adds no error to the rest of the drag.
void OptionFormTB::ImageAnfasserMouseDown(const QPoint& globalPos) {
    MerkeMausPos = globalPos;
    MerkeLastPathPos = LastPath->width();
    Timer1->start();
}

void OptionFormTB::ImageAnfasserMouseUp() {
    Timer1->stop();
}

void OptionFormTB::Timer1Timer() {
    const int moved = QCursor::pos().x() - MerkeMausPos.x();
    // With a width of 300 at the press and the pointer 40 pixels further right, 340 is proposed;
    // dragBoxWidth settles it against the window's width.
    LastPath->setFixedWidth(dragBoxWidth(MerkeLastPathPos + moved, width()));
    layoutPathRow();
}

void OptionFormTB::layoutPathRow() {
    // The box starts 80 pixels in; the grip sits right of it.
    LastPath->setGeometry(80, 2, LastPath->width(), 24);
    // A box 300 wide puts the grip at 380.
    ImageAnfasser->setGeometry(LastPath->width() + 80, 6, 16, 16);
}

void OptionFormTB::resizeEvent(QResizeEvent* event) {
    // The view mode goes under the type filter where the window is too narrow for the three
    // groups side by side (a small screen at a large display scale).
    const int spacing = std::max(0, filters_->horizontalSpacing());
    const int sideBySide = nameGroup_->minimumSizeHint().width() +
                           typeGroup_->minimumSizeHint().width() +
                           viewGroup_->minimumSizeHint().width() + 2 * spacing;
    const QMargins margins = contentArea()->layout()->contentsMargins();
    // If the groups need 900 pixels and 880 are free inside the margins, the view group goes to
    // row 1, column 1, under the type filter; with 900 or more it returns to row 0, column 2.
    const bool narrow = contentArea()->width() - margins.left() - margins.right() < sideBySide;
    const int row = narrow ? 1 : 0;
    const int column = narrow ? 1 : 2;
    if (filters_->indexOf(viewGroup_) >= 0) {
        int atRow = 0, atColumn = 0, rows = 0, columns = 0;
        filters_->getItemPosition(filters_->indexOf(viewGroup_), &atRow, &atColumn, &rows,
                                  &columns);
        // The group is taken out and added again only when its cell changes, so ordinary resizing
        // does not disturb the grid.
        if (atRow != row || atColumn != column) {
            filters_->removeWidget(viewGroup_);
            filters_->addWidget(viewGroup_, row, column);
        }
    }
    ToolDialog::resizeEvent(event);
}

void OptionFormTB::paintEvent(QPaintEvent* event) {
    // The width is checked at each repaint, so the box also follows a window that was resized
    // without the grip being touched. The grip is then placed by the new width.
    const int boxWidth = paintBoxWidth(LastPath->width(), width());
    if (boxWidth != LastPath->width()) LastPath->setFixedWidth(boxWidth);
    layoutPathRow();
    ToolDialog::paintEvent(event);
}

bool OptionFormTB::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ImageAnfasser) {
        // Press and release only start and stop the drag timer; the events themselves are passed
        // on.
        if (event->type() == QEvent::MouseButtonPress)
            ImageAnfasserMouseDown(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        else if (event->type() == QEvent::MouseButtonRelease)
            ImageAnfasserMouseUp();
    } else if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            PartsClick();
            return true;  // Enter filters; it does not close the dialog
        }
    }
    return ToolDialog::eventFilter(watched, event);
}

// Writes the macro file and has it started; returns false, after telling the user, when it was not
// written. The error text carries the state: each further step runs only while it is empty, so the
// first cause is the one reported.
bool OptionFormTB::handOver(const std::optional<std::string>& macro, bool pauseFirst) {
    std::filesystem::path file;
    std::string error;
    desktop::WindowHandle launcher = 0;
    if (build_ == Build::Slave) {
        // The older launcher runs the macro it finds in its own folder when its button is
        // clicked.
        launcher = olderLauncher();
        std::optional<std::filesystem::path> program;
        if (const auto info = desktop::windowInfo(launcher); info && info->processId != 0)
            program = platform::process::programPath(info->processId);
        // The macro goes beside the launcher's program. The bare name serves only the message,
        // since a missing program also sets the error below and nothing is written then.
        file = program ? program->parent_path() / "ToolBarStart.CatScript"
                       : std::filesystem::path("ToolBarStart.CatScript");
        if (!program) error = "the older launcher's window \"Quillmast\" was not found";
    } else {
        const std::filesystem::path folder = platform::tempFolder(&error);
        file = folder.empty() ? std::filesystem::path("tmp.catscript") : folder / "tmp.catscript";
    }
    // A macro without a value stops here, which also keeps the next step from dereferencing it.
    if (error.empty() && !macro)
        error = "the path holds a line break or a character outside the Windows character set";
    // The second check of the error supplies a general text when the write failed without giving a
    // reason.
    if (error.empty() && !writeMacroFile(file, *macro, &error) && error.empty())
        error = "the file cannot be written";
    if (!error.empty()) {
        ShowMessageAtCursor(
            "The macro file " + q(file.string()) + " could not be written: " + q(error),
            "Tessa - Fetchwise", mtError, mbOK);
        return false;
    }
    if (build_ == Build::Fetchwise) {
        // A failure of the association to open the file is not reported, on purpose: the macro
        // is written, and CATIA reports what it cannot run.
        platform::catia::runMacro(file);
        // Here the pause follows the start and delays the return, and with it the closing of the
        // dialog.
        if (pauseFirst) QThread::msleep(250);
    } else {
        // Here the pause lies between writing the file and the click that makes the launcher run
        // it.
        if (pauseFirst) QThread::msleep(250);
        desktop::postClick(desktop::findChildWindow(launcher, "TColorButton"));
    }
    return true;
}

void OptionFormTB::OpenBtnClick() {
    // The path is checked again, because DateiPfad may still be the stored folder. The flag is set
    // before close(), since it decides what storeGeometry saves; the dialog closes even when the
    // handover failed.
    if (loadable(s(DateiPfad)) && handOver(loadMacro(s(DateiPfad)), true)) RememberThisPath = true;
    close();
}

void OptionFormTB::InsertBtnClick() {
    // The same course as loading, with another macro and without the pause.
    if (loadable(s(DateiPfad)) && handOver(insertMacro(s(DateiPfad)), false))
        RememberThisPath = true;
    close();
}

// Collects the current controls into Options. Without a handover the recent folders are saved just
// as the box lists them, including any removals made in this session.
void OptionFormTB::storeGeometry() {
    // FormClose: every setting, Path only when a macro was written.
    Options o;
    o.width = width();
    o.height = height();
    o.searchString = s(Edit1->text());
    o.fileType = fileType();
    o.columnWidth0 = ColumnWidth;
    o.view = ThumbnailView->isChecked() ? ViewMode::Thumbnail
             : CascadeView->isChecked() ? ViewMode::Cascade
                                        : ViewMode::Detail;
    o.lastPathWidth = LastPath->width();
    for (int i = 0; i < LastPath->count(); ++i)
        o.recentFolders.push_back(s(LastPath->itemText(i)));
    if (RememberThisPath) {
        // The box text is read before it is replaced below by the list's folder.
        o.path = s(LastPath->currentText());
        const QString folder = JamShellList1->folder();
        UpdateRecentFolders(o.recentFolders, s(folder));
        LastPath->setEditText(folder);
    }
    // The minimum lets this only shorten the list; a plain resize to the limit would pad a shorter
    // one with empty entries.
    o.recentFolders.resize(std::min(o.recentFolders.size(), kRecentFolderCount));
    fetchwise::writeOptions(key_, o, RememberThisPath);
}

}  // namespace fetchwise
