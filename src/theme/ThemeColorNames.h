#pragma once

// The named theme colours and their values under the dark and the light theme, in the order the
// colour class declares them. Each row: X(name, dark value, light value). A value is one of
//   RGB(r, g, b)        device RGB with components out of 255, alpha 1
//   RGBA(r, g, b, a)    the same with another alpha
//   FRAC(r, g, b)       components given as fractions
//   REF(other)          the theme's own value of another name
//   REFA(other, a)      that value at alpha a
//   NAMED(c)            black, white or clear; NAMEDA(c, a) at alpha a
//   SYS(role)           a colour of the platform
// The list drives both the themes' colour tables and the class operations of ThemeColor, so a name
// exists in both or in neither.
#define VANTIQA_THEME_COLORS(X)                                                                                        \
    X(headerBgColor, REF(mainBGColor), REF(mainBGColor))                                                               \
    X(toolbarSelectedColor, RGB(51, 213, 87), RGB(51, 213, 87))                                                        \
    X(hBStrokeNormalTextColor, RGB(234, 234, 234), RGB(27, 27, 27))                                                    \
    X(hBStrokeOverTextColor, RGB(234, 234, 234), RGB(27, 27, 27))                                                      \
    X(hBStrokeDownTextColor, RGB(47, 43, 44), RGB(131, 131, 131))                                                      \
    X(hBStrokeDisableTextColor, RGB(169, 168, 168), RGB(123, 123, 123))                                                \
    X(hBFillNormalTextColor, RGB(218, 218, 218), RGB(17, 17, 17))                                                      \
    X(hBFillOverTextColor, RGB(0, 169, 137), RGB(47, 43, 44))                                                          \
    X(hBFillDownTextColor, RGB(20, 144, 112), RGB(123, 123, 123))                                                      \
    X(hBFillDisableTextColor, RGB(168, 168, 168), RGB(123, 123, 123))                                                  \
    X(textFieldColor, RGB(177, 177, 177), RGB(27, 27, 27))                                                             \
    X(textFieldHighlightColor, REF(selectTextColor), REF(selectTextColor))                                             \
    X(openUsbHint_Color, RGB(143, 143, 143), FRAC(0.572, 0.572, 0.572))                                                \
    X(connectText_Color, RGB(102, 102, 102), FRAC(0.408, 0.408, 0.408))                                                \
    X(progressColor, RGB(55, 51, 52), FRAC(0.22, 0.204, 0.208))                                                        \
    X(progressBackgroundColor, RGB(42, 38, 39), RGB(212, 212, 212))                                                    \
    X(text_Color, RGB(59, 59, 59), FRAC(0.236, 0.236, 0.236))                                                          \
    X(titleBarColor, RGB(46, 43, 44), RGB(254, 255, 255))                                                              \
    X(titleBarBottomLineColor, RGB(47, 43, 44), REF(titleBarColor))                                                    \
    X(windowBackgroundColor, RGB(70, 66, 67), RGB(255, 255, 255))                                                      \
    X(toolBoxItemViewColor, REF(titleBarColor), RGB(254, 255, 255))                                                    \
    X(selectTextColor, REF(color_F9745F), RGB(247, 117, 99))                                                           \
    X(normalTextColor, REF(color_B1B1B1), RGB(27, 27, 27))                                                             \
    X(paste_TextColor, RGB(8, 129, 234), RGB(8, 129, 234))                                                             \
    X(label_Color, RGB(154, 154, 154), RGB(27, 27, 27))                                                                \
    X(color_CACACA, RGB(202, 202, 202), RGB(27, 27, 27))                                                               \
    X(color_A26EEA, RGB(43, 248, 217), RGB(162, 110, 234))                                                             \
    X(color_7B4DBC, RGB(32, 198, 163), RGB(123, 77, 188))                                                              \
    X(color_F9745F, RGB(158, 253, 50), RGB(249, 116, 95))                                                              \
    X(color_a23c2c, RGB(99, 195, 35), RGB(162, 60, 44))                                                                \
    X(color_E1E1E1, RGB(225, 225, 225), RGB(27, 27, 27))                                                               \
    X(tableViewcommon_Color, RGB(61, 57, 58), RGB(241, 242, 243))                                                      \
    X(tableViewSelete_Color, RGB(72, 68, 69), RGB(216, 217, 218))                                                      \
    X(tableViewHighlight_Color, RGB(47, 43, 44), RGB(163, 163, 163))                                                   \
    X(mainBGColor, RGB(55, 51, 52), RGB(254, 255, 255))                                                                \
    X(middleBarBGColor, RGB(70, 66, 67), RGB(70, 66, 67))                                                              \
    X(color_ComonCoLor, RGB(61, 57, 58), RGB(61, 57, 58))                                                              \
    X(color_SeletedCoLor, RGB(47, 43, 44), RGB(47, 43, 44))                                                            \
    X(commonTextColor, REF(color_B1B1B1), RGB(27, 27, 27))                                                             \
    X(mediaTextColor, RGB(177, 177, 177), RGB(155, 155, 155))                                                          \
    X(orangeTextColor, REF(color_F9745F), REF(color_F9745F))                                                           \
    X(backgroundColor, RGB(61, 57, 58), RGB(241, 242, 243))                                                            \
    X(bannerGroundColor, RGB(70, 66, 67), RGB(241, 242, 243))                                                          \
    X(videoCompressWndBGColor, RGB(55, 51, 52), RGB(241, 242, 243))                                                    \
    X(gradientColorLow, RGB(60, 56, 57), REF(splitterLineColor))                                                       \
    X(orangeLineColor, RGB(173, 61, 47), RGB(173, 61, 47))                                                             \
    X(orangeLineHighliteColor, REF(color_F9745F), RGB(247, 117, 99))                                                   \
    X(customBoxTopLineColor, RGB(38, 36, 36), REF(splitterLineColor))                                                  \
    X(bubbleBGColor, RGB(27, 24, 25), RGB(241, 242, 243))                                                              \
    X(playerGradientColorHigh, RGB(57, 52, 53), RGB(57, 52, 53))                                                       \
    X(playerGradientColorLow, RGB(45, 41, 42), RGB(241, 242, 243))                                                     \
    X(popWinBackgroundColor, RGB(68, 66, 67), RGB(241, 242, 243))                                                      \
    X(color_393636, RGB(57, 54, 54), REF(tableViewSelete_Color))                                                       \
    X(color_dadada, RGB(218, 218, 218), RGB(218, 218, 218))                                                            \
    X(color_2F2B2C, RGB(47, 43, 44), RGB(47, 43, 44))                                                                  \
    X(color_B1B1B1, RGB(177, 177, 177), RGB(27, 27, 27))                                                               \
    X(color_7F7F7F, RGB(127, 127, 127), REF(color_B1B1B1))                                                             \
    X(color_565253, RGB(56, 52, 53), RGB(254, 255, 255))                                                               \
    X(dockTaskTitleColor, REF(color_E1E1E1), REF(color_E1E1E1))                                                        \
    X(dockTaskProgressColor, REF(color_F9745F), REF(orangeTextColor))                                                  \
    X(controlTextHighlightColor, REF(color_F9745F), REF(color_F9745F))                                                 \
    X(lineViewBGColor, REF(color_a23c2c), REF(color_a23c2c))                                                           \
    X(color_ExportTableHightlight, RGB(47, 43, 44), RGB(47, 43, 44))                                                   \
    X(splitterLineColor, RGB(47, 43, 44), RGB(222, 223, 224))                                                          \
    X(tableLineColor, RGB(47, 43, 44), SYS(GridColor))                                                                 \
    X(lineIndicatorColor1, REF(color_A26EEA), REF(color_A26EEA))                                                       \
    X(lineIndicatorBG1, REFA(color_7B4DBC, 0.6), RGB(240, 238, 248))                                                   \
    X(lineIndicatorColor2, REF(color_F9745F), REF(color_F9745F))                                                       \
    X(lineIndicatorBG2, REFA(color_a23c2c, 0.6), REF(color_a23c2c))                                                    \
    X(boxContentColor, RGB(80, 76, 76), RGB(254, 255, 255))                                                            \
    X(darkerBoxContentColor, RGB(88, 84, 85), RGB(254, 255, 255))                                                      \
    X(slotColor, RGB(95, 91, 92), RGB(207, 208, 209))                                                                  \
    X(textfieldBGColor, RGB(47, 43, 44), RGB(222, 222, 222))                                                           \
    X(mediaInfoboxColor, NAMED(clear), RGB(227, 228, 229))                                                             \
    X(mediaInfoboxLineColor, NAMEDA(black, 0.1), RGB(227, 228, 229))                                                   \
    X(mediaEditBoxColor, NAMED(black), NAMED(white))                                                                   \
    X(themeRepresentColor, NAMED(black), RGB(254, 255, 255))                                                           \
    X(imageConverterBGColor, RGB(70, 66, 67), RGB(254, 255, 255))                                                      \
    X(menuBackgroundColor, RGB(69, 65, 67), RGB(255, 255, 255))                                                        \
    X(menuTextDisableColor, RGB(109, 109, 109), RGB(201, 198, 198))                                                    \
    X(memuSeleteItemColor, RGB(45, 43, 45), RGB(122, 81, 185))                                                         \
    X(menuSeleteItemTextColor, SYS(SelectedMenuItemTextColor), RGB(254, 255, 255))                                     \
    X(menuTextColor, RGB(177, 177, 177), RGB(52, 49, 58))                                                              \
    X(menuSeparatorColor, RGB(56, 53, 54), RGB(221, 221, 221))                                                         \
    X(menuScrollerColor, RGB(69, 66, 67), RGB(69, 66, 67))                                                             \
    X(metadataWndBGColor, RGB(70, 66, 67), RGB(241, 242, 243))                                                         \
    X(undlelineTblRowview, RGB(39, 36, 36), RGB(137, 132, 133))                                                        \
    X(undlelineTblRowviewSpliteColor, RGB(70, 66, 67), RGB(200, 201, 202))                                             \
    X(videoCompressBottomBarColor, RGB(70, 66, 67), RGB(254, 255, 255))                                                \
    X(fullscreenPlayerOptionViewBGColor, RGBA(41, 41, 41, 0.8), RGBA(41, 41, 41, 0.8))                                 \
    X(mediaBrowserBGColor, RGB(37, 33, 34), RGB(241, 242, 243))                                                        \
    X(knobColor, RGB(255, 255, 255), RGB(247, 117, 99))
