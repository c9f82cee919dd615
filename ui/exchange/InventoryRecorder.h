#pragma once

// The window's rows go into the inventory on a thread of their own, in the
// order they were made: a shared inventory that does not answer holds up
// neither a Get nor a Set nor the window (its connect timeout runs there).
// The inventory is opened on that thread too, as the window starts. What
// became of each row comes back on the window's thread, to the function
// given.

#include "inventory/Inventory.h"

#include <QObject>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TInventoryRecorder : public QObject {
public:
    using TWrittenSink = std::function<void(const TInventoryWritten&)>;

    TInventoryRecorder(const TInventoryUrl& url, const QString& queuePath, TWrittenSink written);
    // Waits for the row being written (bounded by the inventory's timeouts);
    // rows not begun are dropped with the window.
    ~TInventoryRecorder() override;

    void Record(const TInventoryRow& row);
    // Waits until the inventory is open and every row recorded so far is
    // written or queued, and hands their outcomes over now.
    void Settle();
    // The unit's rows, newest first, once the rows recorded so far are in.
    TInventoryRead RowsOf(const QString& serial);

private:
    void Run(const TInventoryUrl& url, const QString& queuePath);
    void HandOver();

    TWrittenSink written_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::unique_ptr<TInventory> inventory_;   // made on the thread
    std::deque<TInventoryRow> rows_;          // waiting to be written
    std::vector<TInventoryWritten> outcomes_; // not handed over yet
    bool busy_ = true;                        // opening, or writing a row
    bool ending_ = false;
    // A thread of Qt's: Qt SQL runs on it, and on Windows a thread Qt only
    // adopted is cleaned up by a watcher of Qt's after it ends.
    std::unique_ptr<QThread> thread_;
};
