// Shape-side helpers: the id counter, image validity, angle normalising and the empty shape layer.
#include "shape_interface.h"

#include "image_ctrl_scene.h"
#include "image_layer.h"

long ODShape::s_ID = 0;

bool IsValidLyxImage(LyxImage* image)
{
    return image && static_cast<int32_t>(image->Width()) != 0 && static_cast<int32_t>(image->Height()) != 0;
}

float ConvertAngle(float angle)
{
    if (angle < -360.0f)
        angle -= static_cast<float>(static_cast<int>(angle) / 360 * 360);
    if (angle < 0.0f)
        angle += 360.0f;
    if (angle > 360.0f)
        angle -= static_cast<float>(static_cast<int>(angle) / 360 * 360);
    return angle;
}

bool ShaperLayer::imageMissing(bool needImage) const
{
    if (!needImage || !scene_ || !scene_->GetImageLayer())
        return false;
    return !IsValidLyxImage(scene_->GetImageLayer()->GetLyxImage());
}

long ShaperLayer::DrawROI(LyxROI&, bool needImage)
{
    if (imageMissing(needImage))
        return -1;
    return -1; // no shape kinds yet
}

long ShaperLayer::DrawOverlay(LyxOverlay&, bool needImage)
{
    if (imageMissing(needImage))
        return -1;
    return -1;
}

long ShaperLayer::DrawOverlayPath(const LyxOverlayPath& path, bool needImage)
{
    long first = -1;
    for (int i = 0; i < path.Length(); ++i) {
        LyxOverlay o = path[i];
        long id = DrawOverlay(o, needImage);
        if (first == -1)
            first = id;
    }
    return first;
}

ODShapeToolManage& ODShapeToolManage::GetODShapeToolManage()
{
    static ODShapeToolManage manager;
    return manager;
}

ODTextTool& ODTextTool::GetODTextTool()
{
    static ODTextTool tool;
    return tool;
}
