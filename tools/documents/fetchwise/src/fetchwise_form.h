#pragma once
// Fetchwise's dialog: a file browser for CATIA documents over the project folders, with a
// name and type filter, three views, and Load and Insert, which hand a small macro to CATIA
// (Fetchwise) or to the older launcher (Fetchwise_slave).

#include <QFileSystemModel>
#include <QHash>
#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <filesystem>

#include "fetchwise_rules.h"
#include "tooldialog/tool_dialog.h"

class QAbstractItemView;
class QAction;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimer;
class QTreeView;

namespace fetchwise {

// The folder's entries, with pictures previewed as thumbnails while thumbnails are on.
class FolderModel : public QFileSystemModel {
public:
    using QFileSystemModel::QFileSystemModel;
    static constexpr QSize kThumbnailSize{115, 100};
    void setThumbnails(bool on);
    bool thumbnails() const { return thumbnails_; }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // The icon of the entry's type.
    QVariant typeIcon(const QModelIndex& index) const;

    bool thumbnails_ = false;
    mutable QHash<QString, QPixmap> previews_;  // by path and modification time
};

// A picture file as its thumbnail: scaled to fit kThumbnailSize, keeping its shape; null when
// the file is no picture.
QImage thumbnailPicture(const QString& path);
// A picture with a colour table (a line drawing of one bit per pixel, say) made smaller: each
// pixel of the result is the average of all the pixels it covers, where picking single pixels
// would leave scattered dots. Null for a size that is empty or larger than the picture, and for
// a picture without a colour table.
QImage averagedDown(const QImage& image, QSize size);

// The shell list: one folder of the file system, filtered by a name pattern, shown as a detail
// list or as icons.
class ShellList : public QWidget {
    Q_OBJECT
public:
    explicit ShellList(QWidget* parent);

    // An empty path shows the top of the file system.
    void setFolder(const QString& folder);
    QString folder() const { return folder_; }
    void setNamePattern(const QString& pattern);
    void setViewMode(ViewMode mode);
    ViewMode viewMode() const { return mode_; }
    void goUp();
    // The selected entry's full path; empty without a selection.
    QString selectedPath() const;
    int firstColumnWidth() const;
    void setFirstColumnWidth(int width);

    FolderModel* model() const { return model_; }
    QTreeView* detailView() const { return detail_; }
    QListView* iconView() const { return icons_; }
    QAbstractItemView* currentView() const;

signals:
    void folderChanged();
    void selectionChanged();
    void doubleClicked(const QString& path);
    void mouseMovedInDetail();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FolderModel* model_;
    QStackedWidget* stack_;
    QTreeView* detail_;
    QListView* icons_;
    QString folder_;
    ViewMode mode_ = ViewMode::Detail;
};

class OptionFormTB : public tooldialog::ToolDialog {
public:
    explicit OptionFormTB(Build build, const QStringList& arguments);

    Build build() const { return build_; }
    const std::string& settingsKey() const { return key_; }
    QString dateiPfad() const { return DateiPfad; }
    bool rememberThisPath() const { return RememberThisPath; }
    int columnWidth() const { return ColumnWidth; }

    QLineEdit* Edit1 = nullptr;
    QWidget* RefreshBtn = nullptr;
    QWidget* SearchBtn = nullptr;
    QRadioButton* All = nullptr;
    QRadioButton* Parts = nullptr;
    QRadioButton* Products = nullptr;
    QRadioButton* Drawings = nullptr;
    QRadioButton* DetailView = nullptr;
    QRadioButton* CascadeView = nullptr;
    QRadioButton* ThumbnailView = nullptr;
    QPushButton* UpfolderBtn = nullptr;
    QWidget* OpenProjectBtn = nullptr;
    QComboBox* LastPath = nullptr;
    QLabel* ImageAnfasser = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Deleteitem1 = nullptr;
    ShellList* JamShellList1 = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* LoadBtn = nullptr;
    QPushButton* InsertBtn = nullptr;
    QTimer* Timer1 = nullptr;

    void OpenBtnClick();
    void InsertBtnClick();
    void PartsClick();
    void RefreshBtnClick();
    void DetailViewClick();
    void JamShellList1Click();
    void JamShellList1DblClick(const QString& path);
    void LastPathChange(int index);
    void Deleteitem1Click();
    void OpenProjectBtnClick();
    void UpfolderBtnClick();
    void ImageAnfasserMouseDown(const QPoint& globalPos);
    void ImageAnfasserMouseUp();
    void Timer1Timer();

protected:
    void readToolOptions() override;
    void writeToolOptions() override {}
    void place() override;
    void storeGeometry() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FileType fileType() const;
    void followColumnWidth();
    void showFolderInBox();
    void layoutPathRow();
    // Writes the macro where this build hands it over and hands it over; false (with a message
    // naming the file) when it could not be written.
    bool handOver(const std::optional<std::string>& macro, bool pauseFirst);

    Build build_;
    std::string key_;
    QWidget* pathRow_ = nullptr;
    // The filter groups, side by side or in two rows.
    QGridLayout* filters_ = nullptr;
    QWidget* nameGroup_ = nullptr;
    QWidget* typeGroup_ = nullptr;
    QWidget* viewGroup_ = nullptr;
    QString DateiPfad;
    int ColumnWidth = 400;
    bool RememberThisPath = false;
    QPoint MerkeMausPos;
    int MerkeLastPathPos = 0;
};

}  // namespace fetchwise
