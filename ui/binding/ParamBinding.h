#pragma once

// Moves a parameter record into the window's fields and back, and the device
// information into the Version page. The record's bytes and the show and
// build orders come from the field list (params/FieldList.h), the controls
// from the window's field-to-control index (FieldControls.h).

#include "params/ParamRecord.h"
#include "platform/Result.h"

#include <functional>
#include <vector>

class QWidget;
class TFieldControls;

// Runs a list's rule, which the window runs itself while it is being filled:
// selecting an item from the program runs no change handler.
using TListRuleRunner = std::function<void(TListRule)>;

// A build that stopped at a field whose text cannot be stored unchanged.
struct BindingRefusal {
    QWidget* control;
    const TFieldInfo* field;
};

// The record the fields make, or the field that stopped the build.
using TBuildResult = TResult<TParamRecord, BindingRefusal>;

class ParamBinding {
public:
    explicit ParamBinding(const TFieldControls& fields);

    // Fills the fields: work mode first and its rule at once, then the rest,
    // the protocol's rule right after the protocol; check boxes run their own
    // rules as their state changes. Texts are put in whole, patterns as at
    // most 24 bytes whatever their count says.
    void Show(const TParamRecord& record, const TListRuleRunner& runRule) const;

    // Reads every field, visible or not, enabled or not, into a fresh record,
    // which it gives when all of them could be read.
    // - A number field or list by text that holds no integer throws EConvertError.
    // - A number that does not fit its field (negative, too wide), a non-empty
    //   address text that is no address, or a pattern of more than 24 bytes
    //   gives the refusal.
    // An empty address builds as 0.0.0.0; a text longer than its field is cut
    // to the field's width.
    TBuildResult Build() const;

    // Builds like Build but never stops: a field that cannot be read (an
    // empty number, a list by text with no selection, a text or pattern that
    // cannot be stored unchanged) stays zero in `record` and is listed.
    std::vector<const TFieldInfo*> BuildEveryField(TParamRecord& record) const;

    // Puts one field of the record into its control, running the list's rule
    // after a list that has one, as Show does.
    void ShowOne(const TFieldInfo& field, const TParamRecord& record, const TListRuleRunner& runRule) const;

    void ShowDeviceInfo(const TDeviceInfo& info) const;

private:
    void ShowField(const TFieldInfo& field, const TParamRecord& record) const;
    // False when the field's text cannot be stored unchanged.
    bool BuildField(const TFieldInfo& field, TParamRecord& record) const;

    const TFieldControls& fields_;
};
