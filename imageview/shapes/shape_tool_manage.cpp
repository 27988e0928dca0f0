// Tool base behaviour, the tool table and the dispatch of scene events by drawing mode.
#include "shape_tool_manage.h"

#include "click_tools.h"
#include "draw_tool.h"
#include "od_annular.h"
#include "od_arc.h"
#include "od_circle.h"
#include "od_ellipse.h"
#include "od_line.h"
#include "od_rect1.h"
#include "od_rect2.h"
#include "select_tool.h"
#include "shape_canvas.h"
#include "text_tool.h"

#include <QGraphicsSceneMouseEvent>

// Routes scene mouse events to one tool out of a table indexed by the scene's drawing mode. The
// base tool records position and style at the press, follows the pointer on moves and puts the
// scene back into select mode at the release. The manager also passes on selection changes from
// the layers, and it tells the tools when a shape or text is about to go, so that none keeps a
// dangling pointer. The table order must agree with the DrawMode values.
ODShapeTool::ODShapeTool(QObject* parent)
    : QObject(parent)
{
}

ODShapeTool::~ODShapeTool() = default;

void ODShapeTool::mousePressEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape*)
{
    m_lastPos = event->scenePos();
    m_pressPos = m_lastPos;
    // Style and scale are frozen at the press, and styleShape reads these copies, so a change in
    // the scene during a drag does not reach the shape being drawn.
    m_penColor = scene->getPenColor();
    m_brushColor = scene->getBrushColor();
    m_lineWidth = scene->getLineWidth();
    m_scale = scene->getScale();
}

void ODShapeTool::mouseReleaseEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent*, ODShape*)
{
    // Makes drawing one-shot: unless a tool overrides this, the next press after a release goes to
    // the select tool.
    scene->SetDrawMode(DRAW_SELECT);
}

void ODShapeTool::mouseMoveEvent(ShapeCanvas*, QGraphicsSceneMouseEvent* event, ODShape*)
{
    m_lastPos = event->scenePos();
}

void ODShapeTool::mouseDoubleClickEvent(ShapeCanvas*, QGraphicsSceneMouseEvent*) { }

void ODShapeTool::styleShape(ODShape* shape, bool offsetFirst) const
{
    // The flag only chooses whether the offset is set before or after the scale; either way it is
    // set once, ahead of pen, width and brush.
    if (offsetFirst)
        shape->SetOffset(m_offsetX, m_offsetY);
    shape->SetScale(static_cast<float>(m_scale));
    if (!offsetFirst)
        shape->SetOffset(m_offsetX, m_offsetY);
    shape->SetPenColor(m_penColor);
    shape->SetLineWidth(m_lineWidth);
    shape->SetBrushColor(m_brushColor);
}

ODShapeToolManage& ODShapeToolManage::GetODShapeToolManage()
{
    // Built on first use, and the language guarantees that this happens once even with several
    // threads calling.
    static ODShapeToolManage manager;
    return manager;
}

ODShapeToolManage::ODShapeToolManage()
{
    InitShapeList();
}

ODShapeToolManage::~ODShapeToolManage()
{
    FreeShapeList();
}

void ODShapeToolManage::InitShapeList()
{
    // The position in the list is the DrawMode value that selects the tool. Slot 0 has to match
    // DRAW_SELECT and slot 7 DRAW_POLYGON, because the casts further down rely on it, so insert
    // nothing in the middle without changing the enum. A second call appends behind the existing
    // tools unless FreeShapeList ran first.
    m_toolList.emplace_back(std::make_unique<ODSelectTool>());
    m_toolList.emplace_back(std::make_unique<ODPointTool>());
    m_toolList.emplace_back(std::make_unique<ODDrawTool<ODLine>>());
    m_toolList.emplace_back(std::make_unique<ODDrawTool<ODRect1>>());
    m_toolList.emplace_back(std::make_unique<ODDrawTool<ODRect2>>());
    m_toolList.emplace_back(std::make_unique<ODDrawTool<ODEllipse>>());
    m_toolList.emplace_back(std::make_unique<ODDrawTool<ODCircle>>());
    m_toolList.emplace_back(std::make_unique<ODPolygonTool>());
    m_toolList.emplace_back(std::make_unique<ODAnyLineTool>());
    m_toolList.emplace_back(std::make_unique<ODDrawTool<ODAnnular>>());
    m_toolList.emplace_back(std::make_unique<ODDrawTool<ODARC>>());
    m_toolList.emplace_back(std::make_unique<ODDrawTool<ODArrowLine>>());
    m_toolList.emplace_back(std::make_unique<ODAnyCloseLineTool>());
}

void ODShapeToolManage::FreeShapeList()
{
    m_toolList.clear();
}

ODShapeTool* ODShapeToolManage::GetShapeTool(DrawMode mode) const
{
    const auto index = static_cast<size_t>(mode);
    // A negative mode or one past the table gives null, which the event handlers treat as nothing
    // to do. With the 13 tools above, 12 is the last index that finds one.
    return mode >= 0 && index < m_toolList.size() ? m_toolList[index].get() : nullptr;
}

ODShapeTool* ODShapeToolManage::toolOf(ShapeCanvas* scene) const
{
    // Tools draw on the scene's active layer: a scene without layers gets no tool.
    return scene && scene->GetActiveLayer() ? GetShapeTool(scene->GetDrawMode()) : nullptr;
}

void ODShapeToolManage::mousePressEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event)
{
    // Counted before the lookup, so a press adds to the count even when no tool takes it; the
    // other three handlers do the same.
    ++presses;
    if (ODShapeTool* tool = toolOf(scene))
        tool->mousePressEvent(scene, event, nullptr);
}

void ODShapeToolManage::mouseReleaseEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event)
{
    ++releases;
    if (ODShapeTool* tool = toolOf(scene))
        tool->mouseReleaseEvent(scene, event, nullptr);
}

void ODShapeToolManage::mouseMoveEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event)
{
    ++moves;
    if (ODShapeTool* tool = toolOf(scene))
        tool->mouseMoveEvent(scene, event, nullptr);
}

void ODShapeToolManage::mouseDoubleClickEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event)
{
    ++doubleClicks;
    if (ODShapeTool* tool = toolOf(scene))
        tool->mouseDoubleClickEvent(scene, event);
}

void ODShapeToolManage::clearSelectedShape()
{
    // The cast is unchecked and needs the table to be filled, with the select tool in the slot of
    // DRAW_SELECT.
    static_cast<ODSelectTool*>(GetShapeTool(DRAW_SELECT))->clearCurrentShape();
}

void ODShapeToolManage::setCurSelectedShape(ODShape* shape)
{
    static_cast<ODSelectTool*>(GetShapeTool(DRAW_SELECT))->setCurrentShape(shape);
}

void ODShapeToolManage::resetPolygon()
{
    static_cast<ODPolygonTool*>(GetShapeTool(DRAW_POLYGON))->ResetObject();
}

void ODShapeToolManage::forgetShape(ODShape* shape)
{
    // Goes to the whole table and not just to the current tool, since an idle tool may still hold
    // the pointer from earlier use.
    for (const auto& tool : m_toolList)
        tool->forgetShape(shape);
}

void ODShapeToolManage::forgetText(ODText* text)
{
    ODTextTool::GetODTextTool().forgetText(text);
}
