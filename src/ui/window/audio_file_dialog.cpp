// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/window/audio_file_dialog.h"

#include "session/source_file.h"
#include "ui/i18n/shown_text.h"
#include "ui/model/chooser_rules.h"
#include "ui/window/file_chooser.h"
#include "ui/window/folder_model.h"
#include "ui/window/window_texts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSet>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace korvani {
namespace {

// The watcher takes paths as Qt encodes them, which names no folder with kept bytes.
bool watchable(const QString& path) { return shownPath(path) == path; }

}  // namespace

// Builds the widgets, then the connections, and lists the first folder last, because showFolder
// uses the view, the model, the watcher, the up button and the message label. From then on a
// selection in the list or typing changes the file-name field, and openChosen reads that field to
// decide whether to enter a folder, report a missing name or hand out files.
AudioFileDialog::AudioFileDialog(QWidget* parent, const QString& folder) : QDialog(parent) {
    setObjectName(QStringLiteral("file-chooser"));
    setWindowTitle(shown(texts::addAudioFiles()));
    setSizeGripEnabled(true);
    resize(780, 480);

    lookIn_ = new QComboBox(this);
    lookIn_->setObjectName(QStringLiteral("lookIn"));
    lookIn_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lookIn_->setMinimumContentsLength(30);
    up_ = new QToolButton(this);
    up_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    up_->setToolTip(shown(texts::parentFolderTip()));
    up_->setAccessibleName(shown(texts::parentFolderTip()));
    up_->setAutoRaise(true);
    home_ = new QToolButton(this);
    home_->setIcon(style()->standardIcon(QStyle::SP_DirHomeIcon));
    home_->setToolTip(shown(texts::homeFolderTip()));
    home_->setAccessibleName(shown(texts::homeFolderTip()));
    home_->setAutoRaise(true);
    auto* lookInLabel = new QLabel(shown(texts::lookIn()), this);
    lookInLabel->setBuddy(lookIn_);

    model_ = new FolderModel(this);
    view_ = new QTreeView(this);
    view_->setObjectName(QStringLiteral("listView"));
    view_->setAccessibleName(shown(texts::folderContents()));
    view_->setModel(model_);
    view_->setRootIsDecorated(false);
    view_->setItemsExpandable(false);
    view_->setUniformRowHeights(true);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setAllColumnsShowFocus(true);
    view_->header()->setStretchLastSection(false);
    view_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    view_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    view_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // The header takes no clicks, so the rows stay in the order in which the model was given them.
    view_->header()->setSectionsClickable(false);
    // The filter sees the list's keys before the tree does; see eventFilter for Backspace and
    // Return.
    view_->installEventFilter(this);

    fileName_ = new QLineEdit(this);
    fileName_->setObjectName(QStringLiteral("fileNameEdit"));
    fileName_->setAcceptDrops(false);
    auto* fileNameLabel = new QLabel(shown(texts::fileNameCaption()), this);
    fileNameLabel->setBuddy(fileName_);
    auto* typeLabel = new QLabel(shown(texts::fileTypeCaption()), this);
    auto* type = new QLabel(userData(audioNameFilter(ChooserKind::OwnDialog)), this);
    type->setWordWrap(true);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("message"));
    message_->setWordWrap(true);
    // File names appear in these messages, and one that holds markup must be shown as it is, not
    // rendered.
    message_->setTextFormat(Qt::PlainText);
    message_->hide();

    auto* buttons = new QDialogButtonBox(this);
    open_ = buttons->addButton(shown(texts::openFiles()), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(shown(texts::cancelChoice()), QDialogButtonBox::RejectRole);
    // As the default button, Open answers Return in the name field. Auto-default is off for both
    // buttons, since a focused auto-default button would take over that role.
    open_->setDefault(true);
    open_->setAutoDefault(false);
    cancel->setAutoDefault(false);
    // The field starts empty and textChanged fires on a change alone, so the first state is set by
    // hand.
    open_->setEnabled(false);

    auto* top = new QHBoxLayout;
    top->addWidget(lookInLabel);
    top->addWidget(lookIn_, 1);
    top->addWidget(up_);
    top->addWidget(home_);
    auto* fields = new QGridLayout;
    fields->addWidget(fileNameLabel, 0, 0);
    fields->addWidget(fileName_, 0, 1);
    fields->addWidget(typeLabel, 1, 0);
    fields->addWidget(type, 1, 1);
    fields->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(view_, 1);
    layout->addLayout(fields);
    layout->addWidget(message_);
    layout->addWidget(buttons);
    setTabOrder(fileName_, view_);

    watcher_ = new QFileSystemWatcher(this);
    // A folder being written to changes many times a second: one listing for each burst.
    auto* settle = new QTimer(this);
    // Each change starts the timer anew, so the listing waits for 150 ms of quiet: changes at 0,
    // 100 and 200 ms lead to one refresh at about 350 ms.
    settle->setSingleShot(true);
    settle->setInterval(150);
    connect(settle, &QTimer::timeout, this, &AudioFileDialog::refresh);
    // The signal carries a path and start() also has forms that take an interval; qOverload<>
    // picks the one without arguments.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, settle, qOverload<>(&QTimer::start));
    connect(lookIn_, &QComboBox::activated, this, [this](int index) { showFolder(lookIn_->itemData(index).toString()); });
    connect(up_, &QToolButton::clicked, this, [this] { showFolder(parentFolder(folder_)); });
    connect(home_, &QToolButton::clicked, this, [this] { showFolder(QDir::homePath()); });
    connect(view_, &QTreeView::activated, this, &AudioFileDialog::activated);
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &AudioFileDialog::selectionChanged);
    // textChanged also fires for text set by code, so a selection written into the field enables
    // Open and clearing the field disables it. Text made of blanks alone counts as empty. A
    // message about the earlier text goes away with the first change.
    connect(fileName_, &QLineEdit::textChanged, this, [this](const QString& text) {
        open_->setEnabled(!text.trimmed().isEmpty());
        showMessage({});
    });
    // Connected to the button and not to an accepted signal of the box, because a click on Open
    // may enter a folder or show a message and leave the dialog open.
    connect(open_, &QPushButton::clicked, this, &AudioFileDialog::openChosen);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* upKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Up), this);
    // Going through the button keeps its rule: click() does nothing while the button is disabled,
    // as it is at the root folder.
    connect(upKey, &QShortcut::activated, up_, &QToolButton::click);
    // As in the desktop's choosers: Ctrl+H shows the hidden names too.
    auto* hiddenKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
    connect(hiddenKey, &QShortcut::activated, this, [this] {
        showHidden_ = !showHidden_;
        refresh();
    });

    // If the given folder cannot be read, the home folder is tried, and its success clears the
    // message the first try left. If both fail, folder_ stays empty and the message about the home
    // folder remains.
    if (!showFolder(folder)) showFolder(QDir::homePath());
    fileName_->setFocus(Qt::OtherFocusReason);
}

// Lists the folder before touching anything, so a failure leaves the old folder, its rows, the
// watcher and the field as they were. After that folder_ must be set before fillLookIn and
// showEntries, which both read it.
bool AudioFileDialog::showFolder(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    Result<QList<FolderEntry>> listed = listFolder(clean);
    if (!listed) {
        showMessage(shownWith(texts::folderUnreadable, userData(listed.message())));
        return false;
    }
    // Whatever was watched is dropped before the new folder is added, so at most the folder shown
    // is watched. The check is there because removePaths warns about an empty list.
    if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
    // Names the old folder's selection wrote would name other files here: they go with it.
    if (!selectionPaths_.isEmpty() && fileName_->text() == selectionText_) fileName_->clear();
    // These are cleared after the comparison above, which needs them. With no paths left,
    // openChosen resolves whatever is still in the field as typed text against the new folder.
    selectionText_.clear();
    selectionPaths_.clear();
    folder_ = clean;
    // A folder that cannot be watched is still shown; its rows then change when it is listed
    // again, for example by Ctrl+H.
    if (watchable(folder_)) watcher_->addPath(folder_);
    fillLookIn();
    up_->setEnabled(folder_ != u'/');
    showEntries(std::move(*listed));
    view_->scrollToTop();
    // Showing the same folder again lets showEntries restore its selection, so it is dropped here.
    // The selectionChanged this causes finds no names and leaves the field alone.
    view_->selectionModel()->clearSelection();
    // The keyboard starts on the first row without choosing it: the field keeps what was typed.
    if (model_->rowCount() > 0) view_->selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::NoUpdate);
    showMessage({});
    return true;
}

void AudioFileDialog::fillLookIn() {
    const QSignalBlocker blocker(lookIn_);
    lookIn_->clear();
    QFileIconProvider icons;
    // The item's text is the readable form and its data the exact path. The handler of lookIn_
    // passes the data on, since the text may not name the folder.
    for (const QString& at : folderChain(folder_)) lookIn_->addItem(icons.icon(QFileIconProvider::Folder), shownPath(at), at);
    lookIn_->setCurrentIndex(0);
}

// Unlike showFolder, this leaves the field, the watcher and the scroll position alone. If the
// listing fails, the old rows stay in view beside the message.
void AudioFileDialog::refresh() {
    Result<QList<FolderEntry>> listed = listFolder(folder_);
    if (!listed) {
        showMessage(shownWith(texts::folderUnreadable, userData(listed.message())));
        return;
    }
    showEntries(std::move(*listed));
}

void AudioFileDialog::showEntries(QList<FolderEntry> listed) {
    // The selection by name, so that a change on disk keeps what the user picked.
    QSet<QString> picked;
    // Paths are collected before setEntries replaces the rows, since the old indexes cannot be
    // relied on afterwards.
    for (const QModelIndex& index : view_->selectionModel()->selectedRows()) picked.insert(index.data(FolderModel::kPathRole).toString());
    const QString current = view_->currentIndex().data(FolderModel::kPathRole).toString();

    // Restoring the selection must not run selectionChanged, which would write the picked names
    // over text typed in the meantime.
    const QSignalBlocker blocker(view_->selectionModel());
    model_->setEntries(folder_, chooserEntries(std::move(listed), showHidden_));
    if (picked.isEmpty() && current.isEmpty()) return;
    QItemSelection selection;
    for (int row = 0; row < model_->rowCount(); ++row) {
        const QModelIndex index = model_->index(row, 0);
        const QString path = index.data(FolderModel::kPathRole).toString();
        // The range spans columns 0 to 2, the whole row, because selectedRows() reports a row when
        // all its columns are selected. With column 0 alone the next refresh would find nothing
        // picked.
        if (picked.contains(path)) selection.select(index, model_->index(row, 2));
        // NoUpdate moves the keyboard position without selecting the row, so a current row that
        // was not picked stays unpicked.
        if (path == current) view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    view_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

QStringList AudioFileDialog::shownNames() const {
    QStringList names;
    for (int row = 0; row < model_->rowCount(); ++row) names << model_->index(row, 0).data().toString();
    return names;
}

// isVisible() also depends on the dialog being on screen, so this is empty before the dialog is
// shown, even if a message is set.
QString AudioFileDialog::message() const { return message_->isVisible() ? message_->text() : QString(); }

void AudioFileDialog::selectionChanged() {
    QStringList names;
    QStringList paths;
    const QModelIndexList rows = view_->selectionModel()->selectedRows();
    // A folder goes into the field only alone: Open then shows it. Among files it is
    // nothing to add.
    const bool oneFolder = rows.size() == 1 && rows.front().data(FolderModel::kFolderRole).toBool();
    QModelIndexList ordered = rows;
    // selectedRows() follows the selection's own order, not the list's. Picking row 5 and then row
    // 2 with Ctrl must still give row 2 first, in the field and in the paths alike.
    std::sort(ordered.begin(), ordered.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : ordered) {
        // With a.wav and two folders picked, the field gets a.wav alone. With just the two folders
        // picked no name is left, and the field keeps its text.
        if (index.data(FolderModel::kFolderRole).toBool() && !oneFolder) continue;
        names << index.data().toString();
        paths << index.data(FolderModel::kPathRole).toString();
    }
    if (names.isEmpty()) return;  // what the user typed stays
    // The text and the paths are stored as a pair: openChosen uses the paths for as long as the
    // field still reads exactly like this text.
    selectionText_ = fieldText(names);
    selectionPaths_ = paths;
    fileName_->setText(selectionText_);
}

void AudioFileDialog::activated(const QModelIndex& index) {
    // The activated cell may be in any column, while the folder flag and the path are read from
    // the first.
    const QModelIndex name = index.siblingAtColumn(0);
    if (name.data(FolderModel::kFolderRole).toBool()) {
        showFolder(name.data(FolderModel::kPathRole).toString());
        fileName_->clear();
        return;
    }
    // Return can act on a row that is current but not selected, such as the first one after a
    // folder opens. Selecting it runs selectionChanged, which fills the field and the paths
    // openChosen reads. A row already selected is left alone, so Return on one of three picked
    // files opens all three.
    if (!view_->selectionModel()->isRowSelected(name.row(), QModelIndex()))
        view_->selectionModel()->select(name, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    openChosen();
}

// Takes the selection's exact paths if the field is unchanged since the selection wrote it; after
// an edit the text is resolved by chooserAnswer against folder_.
void AudioFileDialog::openChosen() {
    ChooserAnswer answer;
    if (!selectionPaths_.isEmpty() && fileName_->text() == selectionText_) {
        // The selection's own paths: exact, whatever the names read like.
        const bool oneFolder = selectionPaths_.size() == 1 && entryKind(selectionPaths_.front()) == FolderEntry::Kind::Folder;
        answer = oneFolder ? ChooserAnswer{ChooserAnswer::What::Enter, selectionPaths_.front(), {}, {}}
                           : ChooserAnswer{ChooserAnswer::What::Choose, {}, selectionPaths_, {}};
    } else {
        answer = chooserAnswer(folder_, fileName_->text());
    }
    switch (answer.what) {
    case ChooserAnswer::What::Nothing: return;
    case ChooserAnswer::What::Enter:
        // The field is cleared on success alone, so a path that could not be opened stays there to
        // be corrected.
        if (showFolder(answer.folder)) fileName_->clear();
        return;
    case ChooserAnswer::What::Missing:
        showMessage(shownWith(texts::notFound, userData(shownPath(answer.missing))));
        return;
    case ChooserAnswer::What::Choose:
        // Emitted before accept(), so directly connected receivers have the files before the
        // dialog closes. This is the one branch that accepts the dialog.
        emit filesChosen(answer.files);
        accept();
        return;
    }
}

void AudioFileDialog::showMessage(const QString& text) {
    message_->setText(text);
    // An empty message hides the label, which gives its height back to the list.
    message_->setVisible(!text.isEmpty());
}

bool AudioFileDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace && key->modifiers() == Qt::NoModifier) {
            // The key is consumed even at the root folder, where the disabled button ignores the
            // click.
            up_->click();
            return true;
        }
        // Return acts on the current row as a double-click does; the dialog's default button
        // must not act on the field's text as well.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && view_->currentIndex().isValid()) {
            // Without a current row, as in an empty folder, the key is not caught here and takes
            // its normal way through the dialog.
            activated(view_->currentIndex());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace korvani
