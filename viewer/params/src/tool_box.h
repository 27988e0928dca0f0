// The attribute tab containers: tool box of foldable sections, one section, and a group of feature rows.
#pragma once

#include <QList>
#include <QWidget>
#include <memory>

// Declares the three container levels of the attribute tabs. A tool box keeps its sections in
// display order, a section keeps the widgets put into it, and a group keeps its rows;
// updateWidget() and setLanguage() exist on each level so that a call on the box can be handed
// down. The lists hold plain pointers, while ownership lies with the Qt parents.
class QLabel;
class QVBoxLayout;

namespace Ui {
class CToolBox;
class CToolPage;
class ToolPageWidget;
} // namespace Ui

namespace paramwnd {

class CToolPage : public QWidget {
    Q_OBJECT

public:
    explicit CToolPage(QWidget* parent = nullptr);
    // Defined in the .cpp file, because unique_ptr needs the complete Ui type to delete it.
    ~CToolPage() override;

    void addWidget(const QString& title, const QString& chineseTitle, QWidget* widget);
    void expand();
    void collapse();
    bool isExpanded() const { return m_isExpanded; }
    void setStretchEnable(bool enable);
    // Just stores the flag; the spacer follows at the next expand() or collapse().
    void setAutoStretchEnable(bool enable) { m_autoStretch = enable; }
    void updateWidget();
    void setText(const QString& text);
    QString text() const;
    void setLanguage(int language);
    std::unique_ptr<Ui::CToolPage> ui;

private slots:
    void onPushButtonFoldClicked();

private:
    void showIcon(const char* path);
    void setSpacer(bool grow);

    bool m_isExpanded = false;
    QLabel* m_iconLabel;
    QLabel* m_titleLabel;
    QList<QWidget*> m_widgets;
    // Both titles are kept so that setLanguage() can switch back and forth.
    QString m_title;
    QString m_chineseTitle;
    bool m_autoStretch = false;
};

class CToolBox : public QWidget {
    Q_OBJECT

public:
    explicit CToolBox(QWidget* parent = nullptr);
    ~CToolBox() override;

    void addWidget(const QString& title, const QString& chineseTitle, QWidget* widget);
    void updateWidget();
    void setLanguage(int language);
    const QList<CToolPage*>& pages() const { return m_pages; }

private:
    std::unique_ptr<Ui::CToolBox> ui;
    QVBoxLayout* m_pageLayout;
    QList<CToolPage*> m_pages;
};

class ToolPageWidget : public QWidget {
    Q_OBJECT

public:
    explicit ToolPageWidget(QWidget* parent = nullptr);
    ~ToolPageWidget() override;

    void addWidget(QWidget* widget);
    void updateWidget();
    void setLanguage(int language);
    const QList<QWidget*>& items() const { return m_items; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::ToolPageWidget> ui;
    QList<QWidget*> m_items;
};

} // namespace paramwnd
