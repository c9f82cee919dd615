#pragma once

// Appending to an open file so that a failure is told in the system's words.
// A write the disk cuts short (it fills up half-way) leaves Qt's file with
// no reason in words, which reads "Unknown error": the rest is tried again,
// and the system's own reason for the failing call is taken.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

// Writes bytes and hands them to the system; why that failed, none when it
// did not.
std::optional<QString> WriteThrough(QFileDevice& file, const QByteArray& bytes);
