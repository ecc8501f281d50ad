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
//
// Meanings: accentColor (teal) marks selection, focus and primary actions, and the older accent names
// refer to it; successColor, warningColor and errorColor have one meaning each (a finished job, a
// caution, a failure or a limit passed), and newBadgeColor marks what is new. A hover shows as a ring
// in hoverRingColor, a press as a face filled with pressedFaceColor (accentDownColor on an accent face). Text colours
// are chosen for at least 4.5:1 against the background they are drawn on. Titles drawn on skin artwork (the hB* button
// colours) follow the theme, because each theme draws its own artwork from this table.
#define VANTIQA_THEME_COLORS(X)                                                                                        \
    X(headerBgColor, REF(mainBGColor), REF(mainBGColor))                                                               \
    X(toolbarSelectedColor, REF(accentColor), REF(accentColor))                                                        \
    X(hBStrokeNormalTextColor, RGB(234, 234, 234), RGB(27, 27, 27))                                                    \
    X(hBStrokeOverTextColor, NAMED(white), NAMED(black))                                                               \
    X(hBStrokeDownTextColor, REF(pressedFaceTextColor), REF(pressedFaceTextColor))                                     \
    X(hBStrokeDisableTextColor, REF(disabledTextColor), REF(disabledTextColor))                                        \
    X(hBFillNormalTextColor, RGB(240, 240, 240), RGB(27, 27, 27))                                                      \
    X(hBFillOverTextColor, NAMED(white), NAMED(black))                                                                 \
    X(hBFillDownTextColor, REF(pressedFaceTextColor), REF(pressedFaceTextColor))                                       \
    X(hBFillDisableTextColor, RGB(120, 116, 117), RGB(178, 178, 178))                                                  \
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
    X(selectTextColor, REF(accentColor), REF(accentColor))                                                             \
    X(normalTextColor, REF(color_B1B1B1), RGB(27, 27, 27))                                                             \
    X(paste_TextColor, REF(linkColor), REF(linkColor))                                                                 \
    X(label_Color, RGB(154, 154, 154), RGB(27, 27, 27))                                                                \
    X(color_CACACA, RGB(202, 202, 202), RGB(27, 27, 27))                                                               \
    X(color_A26EEA, REF(successColor), REF(successColor))                                                              \
    X(color_7B4DBC, REF(accentColor), REF(accentColor))                                                                \
    X(color_F9745F, REF(errorColor), REF(errorColor))                                                                  \
    X(color_a23c2c, REF(accentPressedColor), REF(accentPressedColor))                                                  \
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
    X(orangeTextColor, REF(accentColor), REF(accentColor))                                                             \
    X(backgroundColor, RGB(61, 57, 58), RGB(241, 242, 243))                                                            \
    X(bannerGroundColor, RGB(70, 66, 67), RGB(241, 242, 243))                                                          \
    X(videoCompressWndBGColor, RGB(55, 51, 52), RGB(241, 242, 243))                                                    \
    X(gradientColorLow, RGB(60, 56, 57), REF(splitterLineColor))                                                       \
    X(orangeLineColor, REF(accentPressedColor), REF(accentPressedColor))                                               \
    X(orangeLineHighliteColor, REF(accentColor), REF(accentColor))                                                     \
    X(customBoxTopLineColor, RGB(38, 36, 36), REF(splitterLineColor))                                                  \
    X(bubbleBGColor, RGB(27, 24, 25), RGB(241, 242, 243))                                                              \
    X(playerGradientColorHigh, RGB(57, 52, 53), RGB(57, 52, 53))                                                       \
    X(playerGradientColorLow, RGB(45, 41, 42), RGB(241, 242, 243))                                                     \
    X(popWinBackgroundColor, RGB(68, 66, 67), RGB(241, 242, 243))                                                      \
    X(color_393636, RGB(57, 54, 54), REF(tableViewSelete_Color))                                                       \
    X(color_dadada, RGB(218, 218, 218), RGB(218, 218, 218))                                                            \
    X(color_2F2B2C, RGB(47, 43, 44), RGB(47, 43, 44))                                                                  \
    X(color_B1B1B1, RGB(218, 218, 218), RGB(27, 27, 27))                                                               \
    X(color_7F7F7F, RGB(127, 127, 127), REF(color_B1B1B1))                                                             \
    X(color_565253, RGB(56, 52, 53), RGB(254, 255, 255))                                                               \
    X(dockTaskTitleColor, REF(color_E1E1E1), REF(color_E1E1E1))                                                        \
    X(dockTaskProgressColor, REF(accentColor), REF(accentColor))                                                       \
    X(controlTextHighlightColor, REF(accentColor), REF(accentColor))                                                   \
    X(lineViewBGColor, REF(color_a23c2c), REF(color_a23c2c))                                                           \
    X(color_ExportTableHightlight, RGB(47, 43, 44), RGB(47, 43, 44))                                                   \
    X(splitterLineColor, RGB(47, 43, 44), RGB(222, 223, 224))                                                          \
    X(tableLineColor, RGB(47, 43, 44), SYS(GridColor))                                                                 \
    X(lineIndicatorColor1, REF(accentColor), REF(accentColor))                                                         \
    X(lineIndicatorBG1, REFA(color_7B4DBC, 0.6), RGB(240, 238, 248))                                                   \
    X(lineIndicatorColor2, REF(accentColor), REF(accentColor))                                                         \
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
    X(menuTextDisableColor, REF(disabledTextColor), REF(disabledTextColor))                                            \
    X(memuSeleteItemColor, REF(selectionBGColor), REF(selectionBGColor))                                               \
    X(menuSeleteItemTextColor, REF(selectionTextColor), REF(selectionTextColor))                                       \
    X(menuTextColor, RGB(210, 210, 210), RGB(52, 49, 58))                                                              \
    X(menuSeparatorColor, RGB(56, 53, 54), RGB(221, 221, 221))                                                         \
    X(menuScrollerColor, RGB(69, 66, 67), RGB(69, 66, 67))                                                             \
    X(metadataWndBGColor, RGB(70, 66, 67), RGB(241, 242, 243))                                                         \
    X(undlelineTblRowview, RGB(39, 36, 36), RGB(137, 132, 133))                                                        \
    X(undlelineTblRowviewSpliteColor, RGB(70, 66, 67), RGB(200, 201, 202))                                             \
    X(videoCompressBottomBarColor, RGB(70, 66, 67), RGB(254, 255, 255))                                                \
    X(fullscreenPlayerOptionViewBGColor, RGBA(41, 41, 41, 0.8), RGBA(41, 41, 41, 0.8))                                 \
    X(mediaBrowserBGColor, RGB(37, 33, 34), RGB(241, 242, 243))                                                        \
    X(accentColor, RGB(32, 198, 163), RGB(0, 112, 94))                                                                 \
    X(accentPressedColor, RGB(20, 144, 112), RGB(0, 84, 70))                                                           \
    X(accentTextColor, RGB(27, 24, 25), NAMED(white))                                                                  \
    X(focusColor, REF(accentColor), REF(accentColor))                                                                  \
    X(selectionBGColor, REF(accentColor), REF(accentColor))                                                            \
    X(selectionTextColor, REF(accentTextColor), REF(accentTextColor))                                                  \
    X(rowSelectedColor, REF(selectionBGColor), REF(selectionBGColor))                                                  \
    X(rowSelectedTextColor, REF(selectionTextColor), REF(selectionTextColor))                                          \
    X(rowHoverColor, REFA(selectionBGColor, 0.3), REFA(selectionBGColor, 0.22))                                        \
    X(playingMarkColor, REF(accentColor), REF(accentColor))                                                            \
    X(newBadgeColor, RGB(240, 98, 146), RGB(194, 24, 91))                                                              \
    X(headerCellColor, REF(headerBgColor), REF(headerBgColor))                                                         \
    X(headerCellTextColor, REF(commonTextColor), REF(commonTextColor))                                                 \
    X(headerCellPressedColor, RGBA(0, 0, 0, 0.1), RGBA(0, 0, 0, 0.1))                                                  \
    X(headerCellDividerColor, REF(gradientColorLow), REF(gradientColorLow))                                            \
    X(rowSeparatorColor, REF(gradientColorLow), REF(gradientColorLow))                                                 \
    X(hudDimColor, RGBA(0, 0, 0, 0.2), RGBA(0, 0, 0, 0.2))                                                             \
    X(hudBezelColor, RGBA(0, 0, 0, 0.4), RGBA(0, 0, 0, 0.4))                                                           \
    X(linkColor, RGB(80, 214, 184), REF(accentPressedColor))                                                           \
    X(successColor, RGB(88, 200, 110), RGB(22, 120, 50))                                                               \
    X(warningColor, RGB(242, 181, 68), RGB(140, 88, 0))                                                                \
    X(errorColor, RGB(255, 120, 110), RGB(185, 35, 25))                                                                \
    X(disabledTextColor, RGB(98, 94, 95), RGB(155, 155, 155))                                                          \
    X(placeholderTextColor, RGB(160, 156, 157), RGB(105, 105, 105))                                                    \
    X(buttonColor, RGB(56, 52, 53), RGB(250, 250, 250))                                                                \
    X(fieldDisableTextColor, RGB(120, 116, 117), REF(disabledTextColor))                                               \
    X(baseColor, RGB(47, 43, 44), NAMED(white))                                                                        \
    X(hBAccentTextColor, REF(textOnLightColor), REF(textOnDarkColor))                                                  \
    X(textOnLightColor, RGB(27, 24, 25), RGB(27, 24, 25))                                                              \
    X(textOnDarkColor, RGB(240, 240, 240), RGB(240, 240, 240))                                                         \
    X(tokenBGColor, RGB(47, 43, 44), RGB(216, 217, 218))                                                               \
    X(scrollerKnobColor, RGB(150, 146, 147), RGB(150, 150, 150))                                                       \
    X(knobColor, RGB(255, 255, 255), REF(accentColor))                                                                 \
    X(hoverRingColor, REF(accentColor), REF(accentColor))                                                              \
    X(pressedFaceColor, REF(accentColor), REF(accentColor))                                                            \
    X(pressedFaceTextColor, REF(accentTextColor), REF(accentTextColor))                                                \
    X(accentDownColor, RGB(10, 72, 60), RGB(150, 214, 200))                                                            \
    X(accentDownTextColor, REF(textOnDarkColor), REF(textOnLightColor))                                                \
    X(hBAccentDownTextColor, REF(accentDownTextColor), REF(accentDownTextColor))                                       \
    X(pressOverlayColor, NAMEDA(black, 0.31), NAMEDA(black, 0.27))                                                     \
    X(installPieColor, RGBA(47, 47, 47, 0.8), RGBA(241, 242, 243, 0.8))                                                \
    X(caretColor, REF(commonTextColor), REF(commonTextColor))                                                          \
    X(toolbarGradientStartColor, FRAC(0.33, 0.33, 0.33), RGB(241, 242, 243))                                           \
    X(toolbarGradientEndColor, FRAC(0.4, 0.4, 0.4), RGB(222, 223, 224))                                                \
    X(countBadgeColor, REF(accentColor), REF(accentColor))                                                             \
    X(countBadgeTextColor, REF(accentTextColor), REF(accentTextColor))                                                 \
    X(countBadgeSelectedTextColor, REF(textOnLightColor), REF(textOnDarkColor))                                        \
    X(attachedWindowFillColor, RGBA(26, 26, 26, 0.75), RGBA(26, 26, 26, 0.75))                                         \
    X(attachedWindowBorderColor, NAMED(white), NAMED(white))                                                           \
    X(splitDividerColor, FRAC(0.6, 0.6, 0.6), FRAC(0.6, 0.6, 0.6))                                                     \
    X(boxLineColor, FRAC(0.1765, 0.1686, 0.1765), REF(splitterLineColor))                                              \
    X(coverBackgroundColor, NAMED(black), NAMED(black))                                                                \
    X(coverTextColor, NAMED(white), NAMED(white))                                                                      \
    X(hudIndicatorColor, NAMED(white), NAMED(white))                                                                   \
    X(dragFrameColor, FRAC(0.627, 0.627, 0.643), FRAC(0.627, 0.627, 0.643))                                            \
    X(alternateRowTintColor, RGBA(255, 255, 255, 0.05), RGBA(236, 237, 239, 0.6))                                      \
    X(rowUnderlineColor, FRAC(0.5, 0.5, 0.5), FRAC(0.5, 0.5, 0.5))                                                     \
    X(spinnerColor, NAMED(black), NAMED(black))                                                                        \
    X(toolbarSelectedLabelColor, NAMED(white), NAMED(white))                                                           \
    X(threePartForeColor, NAMED(white), NAMED(white))                                                                  \
    X(toolbarLabelColor, RGB(189, 188, 189), REF(commonTextColor))                                                     \
    X(hBAccentDisableTextColor, RGB(190, 186, 187), RGB(60, 60, 60))
