// The log page: records, filters, time sorting, clearing, export and id changes.
#include "log_interface.h"

#include "dialogkit/cmessagebox.h"
#include "log_adapters.h"
#include "log_csv.h"
#include "log_texts.h"
#include "panel_listeners.h"
#include "ui_log_interface.h"
#include "viewerlogic/viewer_facade.h"

#include <QDateTime>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <algorithm>

namespace {
// Keeps log records in a four-column store (device, time, level, message) and shows them through a
// filtering proxy. Notifications from the viewer logic arrive as signals of listener objects; a
// record passes through addLog into intsertModel, which stores the raw words under kRecordRole and
// then has them shown translated. Filter and export read the raw words, so a language change
// rewrites just the displayed texts. The sort indicator also decides at which end of the store new
// records enter. The device box and deviceIds must change together when records arrive, are
// cleared or are renamed.
const char* const kArrowHover
    = "QHeaderView::up-arrow{subcontrol-position: center left;padding-left: 51px;image: "
      "url(:/Resources/icons/log/UpButton/hover.png);}QHeaderView::down-arrow{subcontrol-position: center "
      "left;padding-left: 51px;image: url(:/Resources/icons/log/UpButton/hover.png);}";
const char* const kArrowNormal
    = "QHeaderView::up-arrow{subcontrol-position: center left;padding-left: 51px;image: "
      "url(:/Resources/icons/log/UpButton/Defalte.png);}QHeaderView::down-arrow{subcontrol-position: center "
      "left;padding-left: 51px;image: url(:/Resources/icons/log/UpButton/toLowBtn.png);}";
} // namespace

// A row must match the device text and at least one ticked level. An empty device text is
// contained in any name, so it lets all devices through.
bool MySortFilterProxyModel::filterAcceptsRow(int row, const QModelIndex& parent) const
{
    const QString device = sourceModel()->index(row, 0, parent).data().toString();
    // Reads the raw level and not the displayed one, so the fixed words set by the check boxes
    // match in any language.
    const QString level = sourceModel()->index(row, 2, parent).data(logcsv::kRecordRole).toString();
    if (!device.contains(comboboxText))
        return false;
    // Empty words are skipped because contains is true for an empty string; without that test an
    // unticked box would let every level through. With all four empty, no row is shown.
    for (const QString* wanted : { &checkBoxInfo, &checkBoxError, &checkBoxWarning, &checkBoxDeadLy })
        if (!wanted->isEmpty() && level.contains(*wanted))
            return true;
    return false;
}

void CTableView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    // The table's model is the proxy, so the message also appears when records exist but the
    // filter hides them all.
    if (model() && model()->rowCount() > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(Qt::gray);
    const QString text = language != 0 ? QString::fromUtf8("暂无数据...") : QString("No data available...");
    const QFontMetrics metrics(font());
    painter.drawText((width() - metrics.horizontalAdvance(text)) / 2, (height() - metrics.height()) / 2, text);
}

void CustomHeaderView::mousePressEvent(QMouseEvent* event)
{
    // Near a section edge the header shows a resize cursor; testing for the arrow keeps the start
    // of a column resize from sorting.
    if (logicalIndexAt(event->pos()) == 1 && cursor().shape() == Qt::ArrowCursor) {
        // Emitted before the indicator flips, so SortOrder still reads the old order. From the
        // initial ascending state the first press sorts oldest first, then the indicator turns to
        // descending, which addLog takes as "append at the end". Swapping the two calls would make
        // the view and addLog disagree.
        emit sectionClicked(1);
        setSortIndicator(1, sortIndicatorOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    QHeaderView::mousePressEvent(event);
}

void CustomHeaderView::mouseMoveEvent(QMouseEvent* event)
{
    if (cursor().shape() == Qt::ArrowCursor)
        setStyleSheet(visualIndexAt(event->pos().x()) == 1 ? kArrowHover : kArrowNormal);
    QHeaderView::mouseMoveEvent(event);
}

void CustomHeaderView::leaveEvent(QEvent* event)
{
    setStyleSheet(kArrowNormal);
    QHeaderView::leaveEvent(event);
}

LogInterface::LogInterface(QWidget* parent, int maxRecords)
    : QWidget(parent)
    , ui(new Ui_Form)
    , model(new QStandardItemModel(0, 4))
    , proxyModel(new MySortFilterProxyModel)
    , loggerListener(new MyLoggerUpdate)
    , languageListener(new panels::LanguageUpdate)
    , cameraIdListener(new panels::CameraIdUpdate)
    , maxRecords_(std::max(1, maxRecords))
    , chooseFile_(
          [this] { return QFileDialog::getSaveFileName(this, tr("Save"), "./log.csv", tr("CSV File (*.csv)")); })
{
    // As a child of the page the store is destroyed by the base class destructor, after the proxy
    // that reads it has been deleted.
    model->setParent(this);
    ui->setupUi(this);
    setHeaderTexts();
    ui->LogTable->setAttribute(Qt::WA_StyledBackground);
    ui->LogTable->verticalHeader()->hide();
    auto* header = new CustomHeaderView(Qt::Horizontal);
    header->setMouseTracking(true);
    // The table takes ownership of the header, which is why the destructor does not delete it.
    ui->LogTable->setHorizontalHeader(header);
    header->setSortIndicatorShown(true);
    // Ascending here stands for newest on top: addLog reads the indicator and inserts at row 0.
    header->setSortIndicator(1, Qt::AscendingOrder);
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    header->setFocusPolicy(Qt::NoFocus);
    header->setFixedHeight(30);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui->LogTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->LogTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->LogTable->verticalHeader()->setDefaultSectionSize(36);
    ui->LogTable->setShowGrid(false);
    ui->LogTable->setAlternatingRowColors(true);
    proxyModel->setSourceModel(model);
    // Set before the widths below, since the header has no sections to resize until the table has
    // a model with columns.
    ui->LogTable->setModel(proxyModel);
    // The time column holds "yyyy-MM-dd hh:mm:ss.zzz" whole, in whatever font the language brings.
    const int timeWidth = ui->LogTable->fontMetrics().horizontalAdvance("0000-00-00 00:00:00.000") + 40;
    for (int c = 0; c < 3; ++c)
        ui->LogTable->setColumnWidth(c, c == 1 ? std::max(190, timeWidth) : 150);
    {
        // The first item added to an empty box becomes current and would signal a device change
        // while the page is still being built.
        const QSignalBlocker block(ui->DevCombobox);
        ui->DevCombobox->addItem(tr("All"));
    }

    for (QCheckBox* box : { ui->InfoCheckBox, ui->WarningCheckBox, ui->ErrorCheckBox, ui->DeadlyCheckBox }) {
        // 70 px wide, or as wide as a longer text needs.
        box->setMinimumWidth(std::max(box->minimumWidth(), box->sizeHint().width()));
        connect(box, &QCheckBox::clicked, this, &LogInterface::onCheckBoxChange);
    }
    connect(header, &QHeaderView::sectionClicked, this, &LogInterface::SortOrder);
    // Queued, so addLog runs from the page's event loop and not inside the notifier's call; a
    // notification from another thread therefore does not touch widgets there.
    connect(loggerListener, &MyLoggerUpdate::LoggerUpdate, this, &LogInterface::addLog, Qt::QueuedConnection);
    connect(languageListener, &panels::LanguageUpdate::languageChanged, this, &LogInterface::retranslate);
    connect(cameraIdListener, &panels::CameraIdUpdate::cameraIdChanged, this, &LogInterface::onCameraIdChanged);
    // Registration comes last, when the connections exist, so a notification that arrives at once
    // is not lost.
    ZuvozaVuv3::RegisterLoggerUpdateListener(loggerListener);
    ZuvozaVuv3::RegisterLangUpdateListener(languageListener);
    ZuvozaVuv3::RegisterCameraIdUpdateListener(cameraIdListener);
}

// Each listener is unregistered before it is deleted, so the viewer logic is not left with a
// pointer to a destroyed object.
LogInterface::~LogInterface()
{
    delete proxyModel;
    ZuvozaVuv3::UnRegisterLoggerUpdateListener(loggerListener);
    delete loggerListener;
    ZuvozaVuv3::UnRegisterCameraIdUpdateListener(cameraIdListener);
    delete cameraIdListener;
    ZuvozaVuv3::UnRegisterLangUpdateListener(languageListener);
    delete languageListener;
    delete ui;
}

// The labels are stored as finished strings, so this has to run again after a language change.
void LogInterface::setHeaderTexts()
{
    model->setHorizontalHeaderLabels({ QObject::tr("Device Name"), QObject::tr("Time"), QObject::tr("Information Type"),
        QObject::tr("Information") });
}

void LogInterface::addLog(QString CamId, QString InfoType, QString Info)
{
    // Each record's size is bounded, so the store's is too.
    CamId = panels::cutText(CamId, panels::kMaxRecordChars);
    InfoType = panels::cutText(InfoType, panels::kMaxRecordChars);
    Info = panels::cutText(Info, panels::kMaxRecordChars);
    // An exact, case-sensitive search, so "cam1" does not count as present because "cam10" or
    // "CAM1" is.
    if (ui->DevCombobox->findText(CamId, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        const QSignalBlocker block(ui->DevCombobox);
        ui->DevCombobox->addItem(CamId);
        // Maps the first id seen of a device to the id it shows now; they are equal until
        // onCameraIdChanged records a rename.
        deviceIds.insert(CamId, CamId);
        // The device column widens for a longer name, within reason; every cell's tool tip holds it whole.
        const int needed = ui->LogTable->fontMetrics().horizontalAdvance(CamId) + 24;
        if (needed > ui->LogTable->columnWidth(0))
            ui->LogTable->setColumnWidth(0, std::min(needed, 360));
    }
    // The time is taken when this slot runs, which the queued connection places after the moment
    // of the notification.
    const QString time = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz");
    const bool newestOnTop = ui->LogTable->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder;
    // The store is a ring: the oldest record (at the far end from where new ones go) makes room.
    if (model->rowCount() >= maxRecords_)
        model->removeRow(newestOnTop ? model->rowCount() - 1 : 0);
    // The row count is read again after the removal above, so it is the valid append position even
    // when the store was full.
    intsertModel(newestOnTop ? 0 : model->rowCount(), CamId, time, InfoType, Info);
}

void LogInterface::intsertModel(int row, QString device, QString time, QString level, QString text)
{
    QList<QStandardItem*> cells;
    for (const QString& t : { device, time, level, text }) {
        auto* item = new QStandardItem(t);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Keeps the untranslated text beside the displayed one; the device and time cells get it
        // as well, so export treats all columns alike.
        item->setData(t, logcsv::kRecordRole);
        cells << item;
    }
    cells.front()->setToolTip(device);
    model->insertRow(row, cells);
    // Must follow the insertion, because it looks the cells up by row in the model.
    showInLanguage(row);
}

// The level and message in the viewer's language; the record keeps the logic's words for the filter and export.
void LogInterface::showInLanguage(int row)
{
    const auto shown = [](const QString& text) { return panels::cutText(text, panels::kMaxShownChars); };
    // Always translates from the record and not from the shown text, so repeated language changes
    // do not build on an earlier translation or a shortened text.
    model->item(row, 2)->setText(shown(panels::shownLevel(model->item(row, 2)->data(logcsv::kRecordRole).toString())));
    model->item(row, 3)->setText(
        shown(panels::shownMessage(model->item(row, 3)->data(logcsv::kRecordRole).toString())));
}

void LogInterface::on_ClearBtn_clicked()
{
    {
        const QSignalBlocker block(ui->DevCombobox);
        ui->DevCombobox->clear();
        ui->DevCombobox->addItem(tr("All"));
    }
    // The signals were blocked while the box was rebuilt, so the device filter is reset by a
    // direct call; otherwise new records would still be filtered by the device chosen before.
    on_DevCombobox_currentIndexChanged(ui->DevCombobox->currentText());
    model->removeRows(0, model->rowCount());
    // Forgotten together with the box entries, so a device that logs again is registered afresh
    // under its present id.
    deviceIds.clear();
}

bool LogInterface::exportCsv(const QString& path) const
{
    // Passes the store and not the proxy: records hidden by the filter are exported too, in the
    // store's order and not the view's.
    return logcsv::save(*model, path);
}

void LogInterface::on_SaveBtn_clicked()
{
    const QString path = chooseFile_();
    // An empty path means the dialog was cancelled, which ends quietly; the message box below
    // appears just when saving has failed.
    if (path.isEmpty() || exportCsv(path))
        return;
    auto* box = new CMessageBox(tr("Error"), tr("Save log failed!"), CMessageBox::Error, this);
    box->setButtonHidden(CMessageBox::CancleButton, true);
    box->setButtonText(CMessageBox::ConfirmButton, tr("Confirm"));
    // The box deletes itself when closed.
    box->exec();
}

void LogInterface::on_DevCombobox_currentIndexChanged(QString text)
{
    // The translated "All" entry becomes an empty filter text, which the proxy takes as any
    // device.
    proxyModel->setComboboxText(text == tr("All") ? QString() : text);
    proxyModel->refilter();
}

void LogInterface::onCheckBoxChange(bool status)
{
    // One slot serves the four boxes and tells them apart by object name, so renaming a box in the
    // form breaks its filter. A direct call has no sender, matches no name and changes nothing.
    const QString name = sender() ? sender()->objectName() : QString();
    if (name == "InfoCheckBox")
        proxyModel->setCheckBoxInfo(status ? "Info" : "");
    else if (name == "WarningCheckBox")
        proxyModel->setCheckBoxWarning(status ? "Warning" : "");
    else if (name == "ErrorCheckBox")
        proxyModel->setCheckBoxError(status ? "Error" : "");
    else if (name == "DeadlyCheckBox")
        proxyModel->setCheckBoxDeadLy(status ? "Deadly" : "");
    else
        return;
    proxyModel->refilter();
}

void LogInterface::SortOrder(int column)
{
    // Time is the sole sortable column; a click reported for another section is ignored.
    if (column != 1)
        return;
    proxyModel->sort(1, ui->LogTable->horizontalHeader()->sortIndicatorOrder());
}

void LogInterface::retranslate(int language)
{
    ui->retranslateUi(this);
    setHeaderTexts();
    // Entry 0 was added by code, so retranslateUi does not cover it; the device ids behind it are
    // not translated.
    ui->DevCombobox->setItemText(0, tr("All"));
    // The table draws its own message for an empty list and picks the wording by this number.
    ui->LogTable->language = language;
    for (int r = 0; r < model->rowCount(); ++r)
        showInLanguage(r);
    // Sent last, when the page already shows the new language; the log dialog changes its title on
    // it.
    emit languageChanged(language);
}

void LogInterface::onCameraIdChanged(QString srcId, QString dstId)
{
    // The first id seen of the device; a device renamed before is found by the id it shows now, so that a
    // second rename follows the first.
    QString first = srcId;
    if (!deviceIds.contains(srcId))
        for (auto it = deviceIds.cbegin(); it != deviceIds.cend(); ++it)
            if (it.value() == srcId)
                first = it.key();
    // Renaming A to B stores A → B. A later B to C finds no key B, finds A by its value B, renames
    // the rows that show B and stores A → C.
    const QString cur = deviceIds.value(first);
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->item(r, 0)->text() == cur)
            model->item(r, 0)->setText(dstId);
    // Removing and adding entries could move the current index, and each such signal would run the
    // device filter in the middle of the rename.
    const QSignalBlocker block(ui->DevCombobox);
    const int entry = ui->DevCombobox->findText(cur, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Index 0 is the "All" entry, which must stay first, and -1 means that the id was not listed.
    if (entry > 0)
        ui->DevCombobox->removeItem(entry);
    ui->DevCombobox->addItem(dstId);
    deviceIds.insert(first, dstId);
}
