#pragma once

#include "ui/settings/kit/form_section.h"

#include <QBoxLayout>

// Shows or hides a row of a section that appears only in some states, together with the
// separator line drawn above it, so a hidden row leaves no stray line behind.
inline void setAboutRowVisible(FormSection *section, QWidget *row, bool visible)
{
    row->setVisible(visible);
    const int index = section->content()->indexOf(row);
    if (index > 0) {
        if (QWidget *separator = section->content()->itemAt(index - 1)->widget())
            separator->setVisible(visible);
    }
}
