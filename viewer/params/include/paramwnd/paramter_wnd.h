// The parameter window that the main program places in its main window.
#pragma once

#include "paramwnd_export.h"

#include <QWidget>

namespace paramwnd {
class ParameterWidgetManager;
}

class PARAMWND_EXPORT ParamterWnd : public QWidget {
    Q_OBJECT

public:
    explicit ParamterWnd(QWidget* parent = nullptr);
    ~ParamterWnd() override;

    void setPanelWidgetVisiable(bool visible);
    void setAllDetailWidgetVisiable(bool visible);
    void setDefaultParameterWndMode(int mode);
    void setParamterViewDisable(QString id);

private:
    paramwnd::ParameterWidgetManager* m_paramWidgetManager;
};
