// CalculateGreyThread: grey-value histogram or line/column profile of the newest frame, off the GUI thread.
#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QVector>
#include <QWaitCondition>
#include <atomic>

namespace imagewnd {

using GreyLists = QVector<QVector<double>>;

class CalculateGreyThread : public QThread {
    Q_OBJECT
public:
    enum CalculateType { Histogram = 0, LineProfile = 1, ColumnProfile = 2 };

    explicit CalculateGreyThread(QObject* parent = nullptr);
    ~CalculateGreyThread() override;

    void appendCalculateImage(const QImage& frame);
    void setCalculateROIIndex(quint32 left, quint32 right, quint32 top, quint32 bottom);
    void suspend();
    void resume();
    void quitThread();

    // One frame's lists; false when there is nothing to deliver (null frame, empty ROI, unknown type).
    bool calculateResult(const QImage& frame, GreyLists& red, GreyLists& green, GreyLists& blue, GreyLists& calResult,
        quint32 left, quint32 right, quint32 top, quint32 bottom) const;

    std::atomic<quint32> calculateType { Histogram };
    std::atomic<quint32> lineIndex { 0 };
    std::atomic<quint32> columnIndex { 0 };

signals:
    void calculateFinish(
        imagewnd::GreyLists red, imagewnd::GreyLists green, imagewnd::GreyLists blue, imagewnd::GreyLists calResult);

protected:
    void run() override;

private:
    QMutex dataMutex;
    QList<QImage> imageList;
    bool isSuspended = false;
    QWaitCondition resumeCondition;
    quint32 roiLeft = 0, roiRight = 0, roiTop = 0, roiBottom = 0;
};

} // namespace imagewnd

Q_DECLARE_METATYPE(imagewnd::GreyLists)
