// Runs a call on the thread of a Qt object: directly there, else queued and awaited from other threads.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <type_traits>

// The object's thread must be running its event loop while another thread waits here.
template <class F> auto onObjectThread(QObject* object, F&& f) -> std::invoke_result_t<F>
{
    using R = std::invoke_result_t<F>;
    if (!object || QThread::currentThread() == object->thread())
        return f();
    if constexpr (std::is_void_v<R>) {
        QMetaObject::invokeMethod(
            object, [&] { f(); }, Qt::BlockingQueuedConnection);
    } else {
        R result {};
        QMetaObject::invokeMethod(
            object, [&] { result = f(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}
