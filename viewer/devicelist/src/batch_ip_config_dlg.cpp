// The batch IP dialog: adapter table, address fields, and the run that hands out host addresses.
#include "batch_ip_config_dlg.h"

#include "busy_tip.h"
#include "device_data_trans.h"
#include "devicelist/device_list_service.h"
#include "dialogkit/cmessagebox.h"
#include "info_items.h"
#include "ip_input.h"
#include "ip_rules.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTableWidget>
#include <set>

using namespace devicelist;

namespace {

// Hands out addresses to many cameras at once. The constructor groups the cameras by adapter, and
// the table built from those groups lets the user tick which ones take part. Every edit or tick
// works out the address plan again, and applyRefusal decides whether it may go out; its reason is
// shown and Apply follows it. Apply repeats plan and check, sends the changes one camera at a time
// behind a busy tip, refreshes the list, reports failures and closes. The grouping must exist
// before the form is built, because the table takes its rows from it.
const char* const kStyle
    = "QTableWidget, #widget{background: rgb(240,240,240);}"
      "QCheckBox{font-size: 14px; color: #37383A;}"
      "QCheckBox::indicator{width: 12px; height: 12px;}"
      "QCheckBox::indicator:checked{image: url(:/checkbox/resourceFile/checkbox/checked.png);}"
      "QCheckBox::indicator:unchecked{image: url(:/checkbox/resourceFile/checkbox/unchecked.png);}"
      "QTableWidget::item:selected{background: rgba(75,210,149,60%);}"
      "QTableWidget::item{border: none; padding-top: 3px; padding-bottom: 3px;}"
      "IPInput{border: 1px solid rgba(15,22,39,30%); border-radius: 4px;}"
      "QPushButton{background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #E6E6E6);"
      "border: 1px solid rgba(15,22,39,20%); border-radius: 4px;}"
      "QPushButton:hover, QPushButton:pressed{border: 1px solid rgba(75,210,149,1);}";

// The kind is compared as text without conversion. A camera whose kind is not one of these four
// never enters the dialog, not even as a holder of an address.
bool isNetworkKind(const QString& kind)
{
    return kind == "0" || kind == "1" || kind == "2" || kind == "5";
}

// The context string has to match the one in the translation files; otherwise Qt returns the
// English source text.
QString translated(const char* text)
{
    return QCoreApplication::translate("BatchIPConfigWidgetClass", text);
}
// The words the single IP dialog uses for the same refusals.
QString dialogText(const char* text)
{
    return QCoreApplication::translate("IpConfigDlg", text);
}

// The tick box sits inside a wrapper widget that centres it, so the cell has to be searched for
// it. Gives null when the row has no such cell, and callers check for that.
QCheckBox* tickOf(QTableWidget* table, int row)
{
    QWidget* cell = table->cellWidget(row, 0);
    return cell != nullptr ? cell->findChild<QCheckBox*>() : nullptr;
}

} // namespace

BatchIPConfigWidget::BatchIPConfigWidget(DeviceListService& service, QStringList& camIds, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
{
    for (const QString& cam : camIds) {
        if (isNetworkKind(DeviceDataTrans::cameraInfo(service, cam, kCamKind)))
            m_adapterCameras[DeviceDataTrans::cameraInfo(service, cam, kCamCard)] << cam;
    }
    buildForm();
    // These defaults are set before the signals are connected, so opening the dialog runs no check
    // and shows no refusal.
    m_ip->setText(QString("192.168.1.1"));
    m_mask->setText(QString("255.255.255.0"));
    m_gateway->setText(QString("192.168.1.1"));
    connect(m_apply, &QPushButton::clicked, this, &BatchIPConfigWidget::onApplyButtonClicked);
    // Cancel is forwarded signal to signal: the enclosing dialog closes on widgetQuit, and nothing
    // is sent.
    connect(m_cancel, &QPushButton::clicked, this, &BatchIPConfigWidget::widgetQuit);
    for (IPInput* field : { m_ip, m_mask, m_gateway }) {
        connect(field, &QLineEdit::textChanged, this, &BatchIPConfigWidget::onInputTextChanged);
        // A refused key or paste leaves the text as it was, so textChanged alone would miss it.
        connect(field, &IPInput::inputRefused, this, &BatchIPConfigWidget::onInputTextChanged);
    }
    // The plan, and so what may be refused, follows the ticked adapters too.
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (QCheckBox* box = tickOf(m_table, row))
            connect(box, &QCheckBox::toggled, this, &BatchIPConfigWidget::onInputTextChanged);
    }
}

void BatchIPConfigWidget::buildForm()
{
    // Object names matter beyond this method: the style sheet selects #widget, and the dialog
    // finds the Apply button as pushButton_OK.
    setObjectName("BatchIPConfigWidgetClass");
    setWindowTitle(translated("BatchIPConfigWidget"));
    resize(530, 383);
    setStyleSheet(kStyle);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    auto* column = new QVBoxLayout();
    column->setSpacing(6);
    grid->addLayout(column, 0, 0);

    auto* adapters = new QLabel(translated("Network Adapter:"), this);
    adapters->setObjectName("label_4");
    column->addWidget(adapters);
    // One row for each adapter in the map; the loop below relies on that count when it fills row
    // after row.
    m_table = new QTableWidget(int(m_adapterCameras.size()), 2, this);
    m_table->setObjectName("tableWidget");
    m_table->setHorizontalHeaderLabels({ translated("choose"), translated("name") });
    m_table->setMinimumHeight(140);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_table->setColumnWidth(0, 10);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    int row = 0;
    for (const auto& [adapter, cameras] : m_adapterCameras) {
        auto* cell = new QWidget(m_table);
        auto* cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(15, 0, 0, 0);
        cellLayout->setAlignment(Qt::AlignCenter);
        cellLayout->addWidget(new QCheckBox(cell));
        // The table takes ownership of the cell widget, and the tick box goes with it as its
        // child.
        m_table->setCellWidget(row, 0, cell);
        // The name shown is also the key with which tickedAdapters looks up the cameras, so
        // another display text would need another way to find them.
        m_table->setItem(row, 1, new QTableWidgetItem(adapter));
        ++row;
    }
    column->addWidget(m_table);

    auto* config = new QLabel(translated("IP Config:"), this);
    config->setObjectName("label_5");
    column->addWidget(config);
    auto* group = new QWidget(this);
    group->setObjectName("widget_staticIp");
    auto* fields = new QGridLayout(group);
    fields->setSpacing(6);
    const char* labels[] = { "Start IP", "Mask", "Gateway" };
    const char* labelNames[] = { "label", "label_2", "label_3" };
    const char* fieldNames[] = { "lineEdit_ip", "lineEdit_mask", "lineEdit_gateway" };
    const char* statusNames[] = { "label_ipStatus", "label_maskStatus", "label_gatewayStatus" };
    // Pointers to the members let one loop build all three rows and still fill m_ip, m_mask and
    // m_gateway. The five arrays must keep the same order.
    IPInput** inputs[] = { &m_ip, &m_mask, &m_gateway };
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(translated(labels[i]), group);
        label->setObjectName(labelNames[i]);
        auto* input = new IPInput(group);
        input->setObjectName(fieldNames[i]);
        input->setMinimumHeight(28);
        *inputs[i] = input;
        auto* status = new QLabel(group);
        status->setObjectName(statusNames[i]);
        status->hide();
        fields->addWidget(label, i, 0);
        fields->addWidget(input, i, 1);
        fields->addWidget(status, i, 2);
    }
    column->addWidget(group);
    // A key or paste the fields did not take: the reason, and no Apply until the user deletes or replaces text.
    // Three lines: a refusal here is a heading with its reason, not a single key.
    m_refusal = newRefusalLine(this, 3);
    column->addWidget(m_refusal);

    auto* bar = new QWidget(this);
    bar->setObjectName("widget");
    // Makes the bar paint the background that the style sheet gives #widget.
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setSpacing(16);
    barLayout->setContentsMargins(16, 5, 0, 0);
    barLayout->addStretch();
    m_apply = new QPushButton(translated("Apply"), bar);
    m_apply->setObjectName("pushButton_OK");
    m_cancel = new QPushButton(translated("Cancel"), bar);
    m_cancel->setObjectName("pushButton_Cancel");
    for (QPushButton* b : { m_apply, m_cancel }) {
        b->setFixedSize(80, 30);
        barLayout->addWidget(b);
    }
    column->addWidget(bar);
}

// A row without a tick box is ignored. A real change of state emits toggled, so the plan is
// checked again just as after a click.
void BatchIPConfigWidget::setAdapterTicked(int row, bool ticked)
{
    if (QCheckBox* box = tickOf(m_table, row))
        box->setChecked(ticked);
}

// Adapters come in table order, each with its cameras and the address the service reports for it
// at the time of the call.
std::vector<BatchAdapter> BatchIPConfigWidget::tickedAdapters() const
{
    std::vector<BatchAdapter> adapters;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        QCheckBox* box = tickOf(m_table, row);
        if (box == nullptr || !box->isChecked())
            continue;
        const QString adapter = m_table->item(row, 1)->text();
        adapters.push_back({ DeviceDataTrans::cardInfo(m_service, adapter, kCardIp), m_adapterCameras.at(adapter) });
    }
    return adapters;
}

// Returns the first reason not to apply, or an empty string when the plan may go out. The order
// matters: the gateway check uses the start address and the mask, so both must have passed before
// it, and the plan as a whole comes last.
QString BatchIPConfigWidget::applyRefusal(const std::vector<BatchAssignment>& plan) const
{
    // After a key or paste the fields did not take, they do not show what the user typed.
    for (const IPInput* field : { m_ip, m_mask, m_gateway }) {
        if (!field->refusal().isEmpty())
            return field->refusal();
    }
    // The same conversion is applied to mask and gateway before they are sent, so the check sees
    // what the cameras will get.
    const QString start = decimalAddress(m_ip->text()), mask = decimalAddress(m_mask->text());
    const QString gateway = decimalAddress(m_gateway->text());
    // Comes before the next test so that a half-typed address is told it is incomplete, and not
    // that it ends in 255.
    if (const QString reason = addressTextProblem(start, dialogText("The IP address is not complete."));
        !reason.isEmpty())
        return translated("The start IP address is not valid.") + "\n" + reason;
    if (!isValidIPAddress(start))
        return translated("The start IP address is not valid.") + "\n"
            + translated("It ends in 255: no camera address follows it in its block.");
    if (const QString reason = unusableMask(mask); !reason.isEmpty())
        return dialogText("The subnet mask is not valid.") + "\n" + reason;
    // The gateway goes to every camera as typed; it is checked against the start's subnet.
    if (const QString reason = gatewayOutsideSubnet(gateway, start, mask); !reason.isEmpty())
        return dialogText("The camera cannot use the gateway %1.").arg(gateway) + "\n" + reason;
    // Addresses that stay in use: the adapters' own and those of the cameras behind unticked adapters.
    std::map<QString, QString> held;
    std::set<QString> moving;
    for (const BatchAssignment& a : plan)
        moving.insert(a.camera);
    for (const auto& [adapter, cameras] : m_adapterCameras) {
        // Ticked adapters are entered as well, since only their cameras move and the adapter keeps
        // its own address. The description stored here lets the refusal name the holder.
        held[DeviceDataTrans::cardInfo(m_service, adapter, kCardIp)]
            = translated("the network adapter %1").arg(adapter);
        for (const QString& cam : cameras) {
            if (moving.count(cam) == 0)
                held[DeviceDataTrans::cameraInfo(m_service, cam, kCamIp)] = translated("the camera %1").arg(cam);
        }
    }
    return batchPlanProblem(plan, mask, gateway, held);
}

// Reads the label itself, so the answer is exactly what the user sees.
QString BatchIPConfigWidget::shownRefusal() const
{
    return m_refusal->text();
}

void BatchIPConfigWidget::onInputTextChanged()
{
    // Runs on every keystroke, so planBatchAddresses is also called with half-typed texts;
    // applyRefusal judges those texts only afterwards.
    const QString refusal = applyRefusal(planBatchAddresses(m_ip->text(), m_mask->text(), tickedAdapters()));
    // An empty refusal clears the line and turns Apply back on in the same step.
    m_refusal->setText(refusal);
    m_apply->setEnabled(refusal.isEmpty());
}

void BatchIPConfigWidget::onApplyButtonClicked()
{
    // Worked out afresh rather than kept from the last edit, because adapter and camera addresses
    // come from the service and may have changed since.
    const std::vector<BatchAssignment> plan = planBatchAddresses(m_ip->text(), m_mask->text(), tickedAdapters());
    // Nothing goes out unless every camera gets a usable address of its own.
    if (const QString refusal = applyRefusal(plan); !refusal.isEmpty()) {
        m_refusal->setText(refusal);
        m_apply->setEnabled(false);
        auto* box = new CMessageBox(dialogText("Error"), refusal, CMessageBox::Error, this);
        // Only one button is wanted, so the confirm button is hidden and the cancel button carries
        // its label.
        box->setButtonHidden(CMessageBox::ConfirmButton, true);
        box->setButtonText(CMessageBox::CancleButton, translated("Confirm"));
        box->exec();
        // The dialog stays open with the reason in its refusal line, so the user can correct the
        // input.
        return;
    }
    // The list is shared because the work captures its own copy of the pointer; both copies lead
    // to the same list, which is read here after the run.
    auto failures = std::make_shared<QStringList>();
    // Plan, mask and gateway are captured as values taken before the work starts, since widgets
    // may only be read on the GUI thread. The service is captured by reference and must live until
    // the run ends.
    runBehindBusyTip(this, translated("Applying..."),
        [&service = m_service, plan, failures, mask = decimalAddress(m_mask->text()).toStdString(),
            gateway = decimalAddress(m_gateway->text()).toStdString()] {
            // A refusal does not end the loop: the remaining cameras still get their addresses,
            // and those already changed are not set back.
            for (const BatchAssignment& a : plan) {
                const int result
                    = service.ModifyCameraIp(a.camera.toStdString(), a.ip.toStdString(), mask, gateway, true);
                // The GUI thread reads the list only after the tip has closed, which follows this loop.
                if (result != 0)
                    *failures << a.camera + ": " + translated("the camera refused %1 (%2)").arg(a.ip).arg(result);
            }
        });
    m_failures = *failures;
    // Refreshed even after failures, because some of the cameras may have moved.
    m_service.RefreshCameraList(1);
    if (!m_failures.isEmpty()) {
        auto* box = new CMessageBox(translated("Error"),
            translated("These cameras kept their addresses:\n%1").arg(m_failures.join('\n')), CMessageBox::Error, this);
        box->setButtonHidden(CMessageBox::ConfirmButton, true);
        box->setButtonText(CMessageBox::CancleButton, translated("Confirm"));
        box->exec();
    }
    // Reached after partial failure too: once changes have been sent, the dialog closes instead of
    // offering another try.
    emit widgetQuit();
}

BatchIPConfigDlg::BatchIPConfigDlg(DeviceListService& service, QStringList& camIds, QWidget* parent)
    : CBaseDialog(parent)
    , m_widget(new BatchIPConfigWidget(service, camIds, this))
{
    setIconHidden(true);
    QString title = QCoreApplication::translate("BatchIPConfigDlg", "Batch IP setting");
    setText(title);
    setButtonTypes(CBaseDialog::CloseButton);
    setAdjustDialogSizeEnable(false);
    // Closing, cancelling and applying all end in accept, so the result of exec() does not tell
    // the caller whether addresses were changed.
    connect(this, &CBaseDialog::onCloseButtonClicked, this, &QDialog::accept);
    connect(m_widget, &BatchIPConfigWidget::widgetQuit, this, &QDialog::accept);
}

void BatchIPConfigDlg::centerWidget(QWidget* contentArea)
{
    // The rule is limited to the object name, so the grey background and round corners do not
    // spread to the widgets inside.
    contentArea->setStyleSheet(
        QString("#%1{background: rgba(55,56,58,5%);border-radius: 5px;}").arg(contentArea->objectName()));
    // Without a layout the widget is not placed at all. With one, the margins are cleared because
    // the widget brings its own.
    if (QLayout* layout = contentArea->layout()) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_widget);
    }
    // Enter in a field applies as the button does, and only while the button is on; otherwise the dialog
    // would take the first button of its title bar as its default.
    if (auto* apply = m_widget->findChild<QPushButton*>("pushButton_OK"))
        apply->setDefault(true);
}
