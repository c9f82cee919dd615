/*
 * Writes inventory rows one at a time on a QThread of their own. Record queues a row under the
 * mutex. Run opens the inventory, then takes rows from the front, writes each one and stores what
 * became of it. HandOver is queued onto the object's thread and passes the stored outcomes to the
 * sink. busy_ and the condition variable let Settle wait until the queue is empty and no write is
 * running. The destructor sets ending_ and joins the thread.
 */
#include "ui/exchange/InventoryRecorder.h"

TInventoryRecorder::TInventoryRecorder(const TInventoryUrl& url, const QString& queuePath, TWrittenSink written)
    : written_(std::move(written))
{
    thread_.reset(QThread::create([this, url, queuePath] { Run(url, queuePath); }));
    thread_->start();
}

TInventoryRecorder::~TInventoryRecorder()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_->wait();
}

void TInventoryRecorder::Record(const TInventoryRow& row)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        rows_.push_back(row);
    }
    changed_.notify_all();
}

void TInventoryRecorder::Run(const TInventoryUrl& url, const QString& queuePath)
{
    auto inventory = std::make_unique<TInventory>(url, queuePath);
    std::unique_lock<std::mutex> lock(mutex_);
    inventory_ = std::move(inventory);
    while (true) {
        // Cleared and announced before each wait, so a Settle caller wakes as soon as opening or
        // the last write is done.
        busy_ = false;
        changed_.notify_all();
        changed_.wait(lock, [this] { return ending_ || !rows_.empty(); });
        if (ending_)
            return;
        busy_ = true;
        const TInventoryRow row = rows_.front();
        rows_.pop_front();
        // Unlocked during the write, so Record and Settle on the window's thread are not held up
        // by a slow inventory.
        lock.unlock();
        const TInventoryWritten written = inventory_->Record(row);
        lock.lock();
        outcomes_.push_back(written);
        // Dropped if the recorder is gone by then.
        QMetaObject::invokeMethod(this, [this] { HandOver(); }, Qt::QueuedConnection);
    }
}

void TInventoryRecorder::HandOver()
{
    std::vector<TInventoryWritten> outcomes;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        outcomes.swap(outcomes_);
    }
    for (const TInventoryWritten& written : outcomes)
        written_(written);
}

void TInventoryRecorder::Settle()
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !busy_ && rows_.empty(); });
    }
    HandOver();
}

TInventoryRead TInventoryRecorder::RowsOf(const QString& serial)
{
    Settle();
    return inventory_->RowsOf(serial);
}
