#pragma once

// A main window that is not signed in, for the tests of its layout. Header
// only: the test links the client library.

#include "Unit1.h"

#include "dbgrid.h"
#include "exitseam.h"
#include "messageseam.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace qvtest {

// A main window that is not signed in, for the tests of its layout.
class SignedOutWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qv::MessageSeam::clear();
        qv::setTerminateHandler([this](int code) { exitCode = code; });
        form = std::make_unique<TForm1>();
    }
    void TearDown() override
    {
        form->hide();
        form.reset();
        qv::setTerminateHandler(nullptr);
        qv::MessageSeam::clear();
    }

    template<typename T>
    T *find(const char *name) const
    {
        return form->findChild<T *>(QString::fromLatin1(name));
    }

    // Shows the window at an outer width (frame included) and lets the
    // resize handlers run.
    void showAtWidth(int width)
    {
        form->show();
        QApplication::processEvents();
        const int frame = form->frameGeometry().width() - form->width();
        form->resize(width - frame, 652);
        QApplication::processEvents();
    }

    qv::DBGrid &grid(const char *name) const { return *find<qv::DBGrid>(name); }

    std::unique_ptr<TForm1> form;
    std::optional<int> exitCode;
};

} // namespace qvtest
