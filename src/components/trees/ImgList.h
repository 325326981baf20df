#pragma once
// TImageList: a list of small pictures of one size that tree and list
// views take their node and state images from by index. Stored in
// component streams as the defined property "Bitmap": a PNG strip of the
// images side by side.

#include "components/trees/TreeNode.h"
#include "platform/classlib/Colors.h"
#include "platform/classlib/Component.h"

#include <QImage>
#include <functional>
#include <vector>

class TImageList : public TComponent, public TImageIndexSource {
    QV_CLASS(TImageList)
public:
    explicit TImageList(TComponent* owner = nullptr);
    ~TImageList() override;

    int Width() const { return m_width; }
    // Changing the size empties the list, as the pictures no longer fit.
    void SetWidth(int width);
    int Height() const { return m_height; }
    void SetHeight(int height);
    bool Masked() const { return m_masked; }
    void SetMasked(bool on) { m_masked = on; }
    TColor BkColor() const { return m_bkColor; }
    void SetBkColor(TColor color) { m_bkColor = color; changed(); }

    int Count() const { return int(m_images.size()); }
    // Adds a picture (scaled to the list's size) and returns its index.
    int Add(const QImage& image);
    // The same with one colour made see-through.
    int AddMasked(const QImage& image, const QColor& transparent);
    void Delete(int index);
    void Clear();
    // The picture at `index`; a null image outside the list.
    QImage GetImage(int index) const;

    QIcon iconAt(int index) const override;

    // Views that show the list's pictures are told when they change.
    void RegisterChanges(const void* client, std::function<void()> onChange);
    void UnRegisterChanges(const void* client);

    void Assign(const TPersistent& source) override;
    void DefineProperties(TFiler& filer) override;

private:
    void changed();
    QByteArray savedStrip() const;
    void loadStrip(const QByteArray& png);

    int m_width = 16;
    int m_height = 16;
    bool m_masked = true;
    TColor m_bkColor = clNone;
    std::vector<QImage> m_images;
    std::vector<std::pair<const void*, std::function<void()>>> m_clients;
};

// Points a view's image list reference `slot` at `list`: the list it held
// stops telling `view` of its changes (unless `other`, the view's second
// reference, still holds it), and the new one tells `changed`; the view is
// told when the new list is freed.
void WatchImageList(TComponent& view, TImageList*& slot, TImageList* list, const TImageList* other,
                    std::function<void()> changed);
