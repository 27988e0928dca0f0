// KwoOperator: the base of one tool step, its members, run events, variable lists and run wrapper.
#pragma once

#include "visionbasics/kwo_datum_plane.h"
#include "visionbasics/kwo_event_emiter.h"
#include "visionbasics/kwo_operator_roi.h"
#include "visionbasics/kwo_preprocessor.h"
#include "visionbasics/kwo_resource_ref.h"
#include "visionbasics/kwo_result_settings.h"
#include "visionbasics/kwo_section.h"
#include "visionbasics/kwo_validator.h"
#include "visionbasics/kwo_variable.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace lyx {
class Clock;
}
class KwoVariablePrivate;

// The operator's Qt side: its signals and the data of the edit mode.
class VISIONBASICS_EXPORT KwoOperatorPrivate : public QObject {
    Q_OBJECT
public:
    explicit KwoOperatorPrivate(QObject* parent = nullptr);
    ~KwoOperatorPrivate() override;

    void setChangeText(QString text, KwoVariablePrivate* newVar) { emit changeText(text, newVar); }

signals:
    void operatorStart();
    void operatorEnd();
    void operatorException(long errorNo);
    void operatorHitBreak();
    void nameChanged();
    void secNameChanged();
    void changeText(QString text, KwoVariablePrivate* newVar);

private:
    friend class KwoOperator;
    KwoOperator3DFitDatumPlane datumPlane_;
    std::unique_ptr<KwoRangeImage> rangeImage_;
    std::unique_ptr<KwoShape> fitPlane_;
    bool editMode_ = false;
    KwoString comment_;
    int debugEditModel_ = 1;
};

class VISIONBASICS_EXPORT KwoOperator {
public:
    enum OperatorType : int { GenericTool = 0 };
    enum ImageWindowType : int { DefaultWindow = 0 };

    // An empty id gives a new UUID text.
    explicit KwoOperator(const KwoString& id = KwoString());
    // Takes each output variable out of the reference graph and out of use, and forgets being its owner.
    virtual ~KwoOperator();
    KwoOperator(const KwoOperator&) = delete;
    KwoOperator& operator=(const KwoOperator&) = delete;

    virtual long run() { return 0; }
    virtual void InitSettings() { }
    virtual void getRefInputVariables(KwoVariableArray&) { }
    // Fires the run events around run(), records the error text and duration and returns run()'s code;
    // an exception escaping run() becomes the code ExceptionCaught.
    long runTime();
    // The clock that durations are measured on; null: the steady clock.
    void setClock(lyx::Clock* clock) { clock_ = clock; }

    void getROI(KwoOperatorROI** out) { *out = &roi_; }
    void get3DFitPlaneProcessor(KwoOperator3DFitDatumPlane** out) { *out = &d_->datumPlane_; }
    void getSorter(KwoOperatorSorter** out) { *out = &sorter_; }
    void getFilter(KwoOperatorFilter** out) { *out = &filter_; }
    void getGraphics(KwoOperatorGraphics** out) { *out = &graphics_; }
    void getPreprocessor(KwoPreprocessor** out) { *out = &preprocessor_; }
    void getResourceReference(KwoResourceRefArray** out) { *out = &resources_; }
    void getValidator(KwoOperatorValidator** out) { *out = &validator_; }
    void getEventEmiter(KwoEventEmiter** out) { *out = &emiter_; }
    void getDataInput(KwoVariableArray** out) { *out = &dataInputs_; }
    void GetInnerVariables(KwoVariableArray** out) { *out = &inner_; }
    void GetInputVariables(KwoVariableArray** out) { *out = &inputs_; }
    void getOutputVariables(KwoVariableArray** out) { *out = &outputs_; }
    KwoVariableArray& outputs() { return outputs_; }
    KwoVariableArray& inputs() { return inputs_; }
    KwoOperatorPrivate* getSignal() const { return d_.get(); }

    KwoString name() const { return name_; }
    void setName(const KwoString& name);
    KwoString id() const { return id_; }
    void setID(const KwoString& id) { id_ = id; }
    KwoString comment() const { return d_->comment_; }
    void setComment(const KwoString& c) { d_->comment_ = c; }
    KwoString secName() const;
    KwoString secID() const;
    // Null once the section is destroyed: the operator is not told, so it watches the section's signal object.
    KwoSection* parent() const { return sectionAlive_ ? section_ : nullptr; }
    // A new section forwards its name changes to this operator's secNameChanged.
    void setParent(KwoSection* section);
    KwoString errorInfo() const;
    KwoString timespanInfo() const { return timespan_; }

    void enableBreakPoint(bool on) { breakPoint_ = on; }
    bool breakPointEnabled() const { return breakPoint_; }
    void setStatus(bool on) { status_ = on; }
    bool getStatus() const { return status_; }
    void setValid(bool on) { valid_ = on; }
    bool isValid() const { return valid_; }
    void setOperatorType(OperatorType t) { type_ = t; }
    OperatorType type() const { return type_; }
    void setWindowType(ImageWindowType t) { windowType_ = t; }
    ImageWindowType windowType() const { return windowType_; }
    void setToolIndex(int i) { toolIndex_ = i; }
    int toolIndex() const { return toolIndex_; }
    int maxImageInput() const { return imageInputs_; }
    void setImagePageVisible(bool on) { imageInputs_ = on ? 1 : 0; }
    bool ImagePageVisible() const { return imageInputs_ == 1; }
    void setROIPageVisible(bool on) { roi_.setEnabled(on); }
    bool ROIPageVisible() const { return roi_.enabled(); }
    void setPreprocessorPageVisible(bool on) { preprocessor_.setEnabled(on); }
    bool PreprocessorPageVisible() const { return preprocessor_.enabled(); }
    void setFilterPageVisible(bool on) { filter_.setEnabled(on); }
    bool FilterPageVisible() const { return filter_.enabled(); }
    void setGraphicsPageVisible(bool on) { graphics_.setEnabled(on); }
    bool graphicsPageVisble() const { return graphics_.enabled(); }
    void setOutPutPageVisible(bool on) { validator_.setEnabled(on); }
    bool OutPutPageVisible() const { return validator_.enabled(); }
    void setDebugEditModel(int m) { d_->debugEditModel_ = m; }
    int getDebugEditModel() const { return d_->debugEditModel_; }

    // Leaving edit mode frees the kept range image and fit plane.
    void setEditMode(bool on);
    bool isEditMode() const { return d_->editMode_; }
    void setPreprocessorRangeImg(KwoRangeImage* image);
    KwoRangeImage* getPreprocessorRangeImg() const { return d_->rangeImage_.get(); }
    void setFitPlane(KwoShape* plane);
    KwoShape* getFitPlane() const { return d_->fitPlane_.get(); }

private:
    std::unique_ptr<KwoOperatorPrivate> d_;
    KwoSection* section_ = nullptr;
    QPointer<KwoSectionPrivate> sectionAlive_;
    KwoOperatorROI roi_;
    KwoOperatorSorter sorter_;
    KwoOperatorFilter filter_;
    KwoOperatorGraphics graphics_;
    KwoPreprocessor preprocessor_;
    KwoOperatorValidator validator_;
    KwoResourceRefArray resources_;
    KwoEventEmiter emiter_;
    KwoVariableArray dataInputs_;
    KwoVariableArray inner_;
    KwoVariableArray inputs_;
    KwoVariableArray outputs_;
    KwoString error_;
    KwoString timespan_;
    bool breakPoint_ = false;
    bool status_ = true;
    bool valid_ = true;
    KwoString name_;
    KwoString id_;
    int imageInputs_ = 1;
    OperatorType type_ = GenericTool;
    ImageWindowType windowType_ = DefaultWindow;
    int toolIndex_ = -1;
    lyx::Clock* clock_ = nullptr;
};
