// One feature row of an attribute tab: a label and an editor bound to a GenApi node, or a widget of the page.
#pragma once

#include <QColor>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>

class QLabel;

namespace GenApi_3_4 {
struct INode;
}

namespace paramwnd {

class ToolPageWidgetItem : public QWidget {
    Q_OBJECT

public:
    explicit ToolPageWidgetItem(QWidget* parent = nullptr);
    ~ToolPageWidgetItem() override;

    void setItemInfo(QStringList& labels, QStringList& descriptions, GenApi_3_4::INode* node, bool hideUnavailable);
    void setItemInfo(QStringList& labels, QStringList& descriptions, QWidget* widget);
    QWidget* getParameterWidget(GenApi_3_4::INode* node, bool& ok);
    void updateWidget(bool valueOnly);
    void setLanguage(int language);
    QString getDescription(int index) const;
    void setWidgetItemEnable(bool enable);

    QWidget* editor() const { return m_editor; }
    // Why the last write was refused, shown on the editor; empty after a write that went through.
    QString writeError() const { return m_writeError; }
    QLabel* label() const { return m_label; }
    GenApi_3_4::INode* node() const { return m_node; }
    QColor currentColor() const { return m_currentColor; }

    // Pause between a write and its read-back; tests replace it.
    static std::function<void(int ms)> s_pause;

    QString m_cameraId;

signals:
    void valueChanged(QVariant variant);
    void itemClicked();

private slots:
    void onIntParamChanged();
    void onBoolParamChanged();
    void onFloatParamChanged();
    void onEnumParamChanged(const QString& value);
    void onCommandParamChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* getIntParamWidget(GenApi_3_4::INode* node, bool& ok);
    QWidget* getBoolParamWidget(GenApi_3_4::INode* node, bool& ok);
    QWidget* getFloatParamWidget(GenApi_3_4::INode* node, bool& ok);
    QWidget* getEnumParamWidget(GenApi_3_4::INode* node, bool& ok);
    QWidget* getCommandParamWidget(GenApi_3_4::INode* node, bool& ok);
    void layOut(QWidget* editor);
    void fitLabel();
    void enableEditor(GenApi_3_4::INode* node, bool& ok);
    template <class Write> bool guardedWrite(Write write);
    void showWriteError(const QString& text);
    void logRefusal(const QString& why);
    template <class Box, class Ptr, class Show> void writeSpinBox(Show show);
    template <class Ptr, class Box, class Show> void showDeviceValue(Box* box, Show show);
    template <class Ptr, class Editor, class Refresh, class Create>
    QWidget* buildEditor(GenApi_3_4::INode* node, bool& ok, Refresh refresh, Create create);

    GenApi_3_4::INode* m_node = nullptr;
    QColor m_hoverColor { 216, 216, 216 };
    QColor m_pressColor { 191, 231, 213 };
    QColor m_currentColor { 240, 240, 240 };
    QColor m_normalColor { 240, 240, 240 };
    QString m_nodeName;
    QStringList m_labelTexts;
    QStringList m_descriptionTexts;
    QLabel* m_label = nullptr;
    QWidget* m_editor = nullptr;
    bool m_isLaidOut = false;
    bool m_itemEnable = true;
    bool m_hideUnavailable = false;
    // Set while a spin box's value is written: the focus it then gives up ends the same edit.
    bool m_writing = false;
    QString m_writeError;
};

// A spin box range bound: clamped into 32 bits, so a wide maximum is the largest int, never a negative copy.
int clampToInt(int64_t value);
// The feature row's spin box figures: the low 32 bits, and a maximum whose low 32 bits are all ones shows as
// the largest int (0xFFFFFFFF and 0x7FFFFFFFFFFFFFFF alike).
int narrowToInt(int64_t value);
int narrowMaximum(int64_t value);

} // namespace paramwnd
