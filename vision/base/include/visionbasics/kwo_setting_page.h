// KwoSettingPage: the base widget of a tool's setting page, given its operator, window and resources.
#pragma once

#include "visionbasics/kwo_resource_ref.h"
#include "visionbasics/kwo_variable.h"

#include <QWidget>

class KwoImageWnd;
class KwoMessageLabel;
class KwoOperator;

class VISIONBASICS_EXPORT KwoSettingPage : public QWidget {
    Q_OBJECT
public:
    explicit KwoSettingPage(QWidget* parent = nullptr);
    ~KwoSettingPage() override;

    KwoImageWnd* imageWnd() const { return imageWnd_; }
    void setImageWnd(KwoImageWnd* w) { imageWnd_ = w; }
    KwoMessageLabel* messageLbl() const { return messageLbl_; }
    void setMessageLbl(KwoMessageLabel* l) { messageLbl_ = l; }
    void setOperator(KwoOperator* op) { operator_ = op; }
    void setAvailableReference(KwoVariableArray& refs) { references_ = refs; }
    void setAvailableResource(KwoResourceRefArray& resources) { resources_ = resources; }
    void setRTUpdateEnabled(bool on) { rtUpdate_ = on; }
    bool isRTUpdateEnabled() const { return rtUpdate_; }
    // Emits statusChanged only when the status really changes.
    void setStatus(bool status);
    bool getStatus() const { return status_; }
    bool isFullPage() const { return fullPage_; }
    // Deletes the page; it must not be used afterwards.
    void release() { delete this; }

    // What a tool's page does with its operator's settings.
    virtual void loadFromOperator() = 0;
    virtual void saveToOperator() = 0;
    virtual void updateGUI() { }

signals:
    void statusChanged(bool status);
    void parameterValueChanged();
    void showSettingDlg(int iType);
    void buttonVisible(bool bVisible);
    void buttonEnabled(bool bEnable);

protected:
    KwoOperator* operator_ = nullptr;
    KwoVariableArray references_;
    KwoResourceRefArray resources_;
    bool fullPage_ = false;

private:
    KwoImageWnd* imageWnd_ = nullptr;
    KwoMessageLabel* messageLbl_ = nullptr;
    bool rtUpdate_ = false;
    bool status_ = false;
};
