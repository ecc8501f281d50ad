#pragma once

class BXEditTitle;

// Asked by an output-title field before it turns editable on a click.
class BXEditTitleDelegate
{
public:
    virtual ~BXEditTitleDelegate() = default;
    virtual bool bxEditTitleShouldBeginEdit(BXEditTitle &field) = 0;
};
