// Shaper layer: life cycle, text items, the region item and the per-item services by id.
#include "gui_thread.h"
#include "od_region.h"
#include "od_shape.h"
#include "od_text.h"
#include "shape_canvas.h"
#include "shape_operator.h"
#include "shaper_layer.h"

// Manages the layer's texts, its region and the calls that address an item by id. Each layer
// starts with a z value of 3000 times its index, so layer 2 starts at 6000. Removals and the
// services by id run on the scene's thread through onObjectThread, while adding, hit tests and the
// update and show calls for texts run on the calling thread. Before a text is destroyed, the text
// tool is told to forget it.
ShaperLayer::ShaperLayer(ShapeCanvas* scene, int layerIndex)
    : ODShapeLayer(scene)
    , m_layerIndex(layerIndex)
    , m_zValue(static_cast<long long>(layerIndex * 3000))
{
}

// Text items and the region item go with the layer; the base then deletes the shapes.
ShaperLayer::~ShaperLayer()
{
    // Runs while the texts still exist, as the members are destroyed only after this body ends.
    for (const auto& text : m_texts)
        m_scene->shapeTools().forgetText(text.get());
}

QVector<ODText*> ShaperLayer::texts() const
{
    QVector<ODText*> out;
    for (const auto& text : m_texts)
        out.append(text.get());
    return out;
}

ODText* ShaperLayer::findText(long long id) const
{
    for (const auto& text : m_texts)
        if (text->GetID() == id)
            return text.get();
    return nullptr;
}

void ShaperLayer::AddText(ODText* text)
{
    if (!text)
        return;
    // The overlay mark is taken from the scene at this moment; later changes of the scene's flag
    // do not alter texts already added.
    text->setIsOverlay(m_scene->isOverlay());
    m_texts.emplace_back(text);
}

void ShaperLayer::AddSelectedText(ODText* text)
{
    m_selectedTexts.append(text);
}

void ShaperLayer::ClearAllText()
{
    // The lambda captures by reference, so it relies on being finished before the call returns.
    onObjectThread(m_scene, [&] {
        // Neither the selection nor the text tool may keep a deleted text.
        m_selectedTexts.clear();
        for (const auto& text : m_texts)
            m_scene->shapeTools().forgetText(text.get());
        m_texts.clear();
    });
}

void ShaperLayer::removeText(long id)
{
    onObjectThread(m_scene, [&] {
        for (auto it = m_texts.begin(); it != m_texts.end(); ++it) {
            if ((*it)->GetID() != id)
                continue;
            // Both pointers have to be dropped ahead of the erase, which destroys the text.
            m_selectedTexts.removeAll(it->get());
            m_scene->shapeTools().forgetText(it->get());
            m_texts.erase(it);
            // The erase invalidates the iterator, so the loop must end here. An id that matches no
            // text leaves the layer unchanged.
            return;
        }
    });
}

ODText* ShaperLayer::GetTextAtPoint(const QPointF& point) const
{
    // Searches in the order of adding, so where texts overlap the one added first is returned,
    // whatever its z value.
    for (const auto& text : m_texts)
        if (text->HitTest(point))
            return text.get();
    return nullptr;
}

void ShaperLayer::UpdateText()
{
    const float scale = static_cast<float>(m_scene->getScale());
    const QColor pen = m_scene->getPenColor();
    for (const auto& text : m_texts) {
        text->SetScale(scale);
        // Gives all texts the scene's current pen colour, replacing the colour a text was drawn
        // with.
        text->SetColor(pen);
    }
}

void ShaperLayer::ShowText()
{
    for (const auto& text : m_texts)
        text->ShowText();
}

void ShaperLayer::ShowTextHandle()
{
    for (ODText* text : m_selectedTexts)
        text->ShowHandle();
}

void ShaperLayer::AddRegion(ODItemRegion* region)
{
    // Destroys the previous region, if there is one; a null argument just clears it.
    m_region.reset(region);
}

void ShaperLayer::ClearRegion()
{
    onObjectThread(m_scene, [&] { m_region.reset(); });
}

void ShaperLayer::removeRegion(long id)
{
    onObjectThread(m_scene, [&] {
        // The id is compared first, so a request for an older region that was already replaced
        // leaves the current one alone.
        if (m_region && m_region->GetID() == id)
            m_region.reset();
    });
}

long ShaperLayer::ShapeVisible(long id, bool visible)
{
    // The return type is spelled out because the plain 0 and -1 would otherwise make the lambda
    // return int.
    return onObjectThread(m_scene, [&]() -> long {
        if (ODShape* shape = findShape(id)) {
            shape->setVisible(visible);
            if (visible) {
                m_shapeOperator->UpdateData();
                shape->ShowShape();
            } else {
                // The handles are hidden as well as the shape, so none stay on screen around a
                // hidden shape.
                shape->HideHandle();
                shape->HideShape();
            }
            return 0;
        }
        if (m_region && m_region->GetID() == id) {
            m_region->setVisible(visible);
            return 0;
        }
        return -1;
    });
}

long ShaperLayer::setShapeMovable(long long id, bool movable)
{
    return onObjectThread(m_scene, [&]() -> long {
        if (ODShape* shape = findShape(id)) {
            shape->setMovable(movable);
            return 0;
        }
        // Reached only if no shape has the id, so a shape wins over a text with the same number.
        if (ODText* text = findText(id)) {
            text->SetMovable(movable);
            return 0;
        }
        return -1;
    });
}

bool ShaperLayer::isShapeMovable(long long id)
{
    return onObjectThread(m_scene, [&] {
        // A shape that is found settles the answer even when it is not movable; the texts are
        // asked only for other ids, and an unknown id gives false.
        if (ODShape* shape = findShape(id))
            return shape->isMovable();
        ODText* text = findText(id);
        return text && text->IsMovable();
    });
}

long ShaperLayer::setShapeSelectable(long long id, bool selectable)
{
    return onObjectThread(m_scene, [&]() -> long {
        ODShape* shape = findShape(id);
        if (!shape)
            return -1;
        shape->setSelectble(selectable);
        return 0;
    });
}

bool ShaperLayer::isShapeSelectable(long long id)
{
    return onObjectThread(m_scene, [&] {
        ODShape* shape = findShape(id);
        // An id that names no shape, including that of a text, gives false.
        return shape && shape->isSelectble();
    });
}

QList<long> ShaperLayer::getShapeIDS() const
{
    return onObjectThread(m_scene, [&] {
        QList<long> ids;
        for (const auto& shape : m_shapes)
            ids.append(static_cast<long>(shape->GetShapeID()));
        for (const auto& text : m_texts)
            ids.append(static_cast<long>(text->GetID()));
        return ids;
    });
}

void ShaperLayer::ShowShapeHandle(long long id)
{
    onObjectThread(m_scene, [&] {
        // Emptying the selection first leaves the requested shape as the only selected one; an
        // unknown id leaves nothing selected.
        clearSelectedShape();
        for (const auto& shape : m_shapes) {
            if (shape->GetShapeID() != id)
                continue;
            shape->ShowHandle();
            addSelectedShape(shape.get());
        }
        // A matching text shows its handle but is not added to m_selectedTexts, so the list of
        // selected texts stays as it was.
        for (const auto& text : m_texts)
            if (text->GetID() == id)
                text->ShowHandle();
    });
}
