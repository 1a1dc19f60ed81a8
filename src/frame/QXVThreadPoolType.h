/*
 * Selects one of the thread pools; values count up from zero.
 */
#pragma once

enum class QXVThreadPoolType
{
    PrimaryAction = 0,
    PrimaryDownload,
    BackgroundDownload,
    BulkDownloadJob,
    PresetContentDownload,
    LocalFileManipulation
};
