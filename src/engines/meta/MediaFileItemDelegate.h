#pragma once

class MediaFileItem;

// What a loaded file reports, always on the main thread. After readMetaInfo() the item reports
// mediaFileDidStart, then exactly one of mediaFileLoadFinish or mediaFileDidFailed; after
// saveMetaInfo() exactly one of mediaFileSaveFinish or mediaFileDidFailed.
class MediaFileItemDelegate
{
public:
    virtual ~MediaFileItemDelegate() = default;
    virtual void mediaFileDidStart(MediaFileItem &item) { (void)item; }
    virtual void mediaFileLoadFinish(MediaFileItem &item) = 0;
    virtual void mediaFileSaveFinish(MediaFileItem &item) = 0;
    // code: 0 interrupted, 1 file does not exist, 2 unsupported format, 3 read after a failed load,
    // 4 save failed.
    virtual void mediaFileDidFailed(MediaFileItem &item, int code) = 0;
};
