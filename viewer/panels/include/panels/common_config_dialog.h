// The modal settings dialog for image saving, recording and the frame caches.
#pragma once

#include "commoncfgdlg_export.h"
#include "dialogkit/cbasedialog.h"

class CommonConfigPage;

class COMMONCFGDLG_EXPORT CommonConfigDialog : public CBaseDialog {
public:
    explicit CommonConfigDialog(QWidget* parent = nullptr);
    ~CommonConfigDialog() override;

    // True removes the capture tab; the remaining indices are then 0 image, 1 recording, 2 cache.
    void set2DCommonConfigEnable(bool enable);
    void setCurrentTabIndex(int index);
    CommonConfigPage* page() const { return page_; }

    void centerWidget(QWidget* contentArea) override;

private:
    CommonConfigPage* page_;
};
