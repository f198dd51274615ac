#!/usr/bin/env bash
# Qt's own texts read in Chinese whatever the user's locale: under LANG=C, en_US.UTF-8
# and zh_CN.UTF-8 the about box's button reads 确定, the save dialog's buttons and labels
# 保存(S), 取消, 查找范围：, 名称, and the colour dialog's title and buttons 选择颜色, 确定, 取消, with none
# of Qt's English texts; the main window's title reads right to every X11 client, also
# to those that read only WM_NAME.
#
# The texts are read from the program's accessibility tree (AT-SPI, on a D-Bus session of
# the test's own): the widgets' own texts, not a picture of them, so neither the font nor
# the style decides the outcome.
source "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
e2e_start_desktop 800x600
e2e_start_accessibility_bus

# expect WINDOW ROLE NAME...: the window shows a widget of that role for each name.
expect() {
    local window=$1 role=$2 name
    shift 2
    for name in "$@"; do
        e2e_wait_until 20 "'$window' to show the $role '$name' under LANG=$locale" \
            e2e_has_widget "$window" "$role" "$name"
    done
}
# no_english WINDOW: none of Qt's English texts shows in the window.
no_english() {
    local found
    found=$(e2e_widget_texts | grep -F "$1"$'\t' | cut -f3 |
        grep -xE '&?(OK|Save|Cancel|Open|Yes|No|Back|Forward|Name|Size|Type|Date Modified|Computer)|Look in:|File &?name:|Files of type:|Select Colou?r|&?Basic colou?rs|&?Custom colou?rs|Detail View|List View|Parent Directory|Create New Folder' || true)
    [[ -z $found ]] || e2e_fail "'$1' shows Qt's English texts under LANG=$locale: $(tr '\n' ' ' <<<"$found")"
}
dialog_closed() { e2e_no_dialog "$E2E_PID"; }

for locale in C en_US.UTF-8 zh_CN.UTF-8; do
    e2e_start_with_shot "program-$locale" LANG="$locale" LANGUAGE= LC_ALL= LC_MESSAGES=
    wid=$E2E_WID
    name=$(xprop -id "$wid" WM_NAME) || e2e_fail "xprop cannot read WM_NAME"
    [[ $name == *" = \"$E2E_TITLE\"" ]] || e2e_fail "WM_NAME under LANG=$locale reads '$name'"

    e2e_click_button "$wid" 关于
    expect 关于本软件 "push button" 确定
    no_english 关于本软件
    xdotool key Return
    e2e_wait_until 10 "the about box to close" dialog_closed

    e2e_click_button "$wid" 保存
    expect 保存截图 "push button" "保存(S)" 取消
    expect 保存截图 label 查找范围： 文件类型：
    expect 保存截图 "table column header" 名称 修改日期
    no_english 保存截图
    xdotool key Escape
    e2e_wait_until 10 "the save dialog to close" dialog_closed

    e2e_click_button "$wid" 编辑
    editor=$(e2e_wait_window 编辑截图)
    e2e_click "$editor" 313 22 # the colour picker 颜色选择钮1 at 301, 10, 24 x 24
    expect 选择颜色 "push button" 确定 取消
    no_english 选择颜色
    xdotool key Escape
    e2e_wait_until 10 "the colour dialog to close" dialog_closed

    wmctrl -i -c "$editor" || e2e_fail "wmctrl could not close the editor"
    e2e_wait_until 10 "the editor to close" e2e_not_window "$editor"
    e2e_click_button "$wid" 退出
    e2e_wait_exit "$E2E_PID" 10 "the program, after 退出,"
    ((E2E_RC == 0)) || e2e_fail "the program exited with code $E2E_RC under LANG=$locale"
    e2e_log "LANG=$locale: Qt's texts in Chinese"
done

e2e_pass "under LANG=C, en_US.UTF-8 and zh_CN.UTF-8 the message box, the save and the colour dialog read in Chinese"
