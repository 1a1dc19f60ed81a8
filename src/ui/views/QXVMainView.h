#pragma once

#include "ui/views/QXVMainViewBase.h"

// The main view of this product: the effect's panel behind the floating panels.
class QXVMainView : public QXVMainViewBase
{
public:
    explicit QXVMainView (QXVProcessorInterface* processorInterface);
    ~QXVMainView() override;

    // Takes the effect view and shows it behind every other child.
    void setEffectView (std::unique_ptr<QXVComponent> effectView);
    QXVComponent* getEffectView() const noexcept { return mEffectView.get(); }

    void resized() override;

private:
    std::unique_ptr<QXVComponent> mEffectView;
};
