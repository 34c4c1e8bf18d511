#include "tools/demo/DemoLevel.h"

const SDemoLevel& fDemoLevel()
{
    static const SDemoLevel Level = {
        "demo.zlv",
        {},
        {
            {{-200.0f, -140.0f, 96.0f}, {0.0f, 30.0f, 0.0f}},
            {{0.0f, -120.0f, 128.0f}, {10.0f, 80.0f, 0.0f}},
            {{200.0f, -100.0f, 96.0f}, {0.0f, 150.0f, 0.0f}},
            {{180.0f, 120.0f, 160.0f}, {20.0f, 230.0f, 0.0f}},
            {{-180.0f, 120.0f, 96.0f}, {0.0f, 330.0f, 0.0f}},
        },
        "pics/demo",
        {496, 16, 128, 64},
        "Demo level - frame %d",
        16,
        16,
    };
    return Level;
}
