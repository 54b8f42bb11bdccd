#!/usr/bin/env bash
# Draws the fallback toolbar icons into resources/icons (needs ImageMagick and DejaVu fonts).
# The PNGs are committed; run this only to change them.
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
icon() { # name background glyph [glyph colour]
    convert -size 16x16 xc:none -fill "$2" -draw 'roundrectangle 0,0 15,15 3,3' \
        -fill "${4:-white}" -font "$font" -pointsize 11 -gravity center -annotate +0+0 "$3" "$1.png"
}
icon Save '#2f5f9f' '↓'
icon Generate '#6a3d9a' '✍'
icon Name '#1f7f5f' '☺'
icon Email '#1f6f8f' '✉'
icon Add '#2e8b2e' '+'
icon Delete '#b22222' '✖'
icon Update '#8b6914' '✎'
icon Refresh '#2f7f7f' '↻'
icon Find '#4b4b9f' '?'
icon Replace '#7f4f1f' '⇄'
icon AllTags '#3f3f3f' '≡'
icon AddFilter '#5f7f1f' '⊕'
icon Edit '#7f1f5f' '✐'
icon Filter '#1f3f7f' '∇'
icon Import '#3f6f3f' '⇩'
icon Compact '#5f5f5f' '⇔'
icon Delay '#9f5f00' '◷'
icon Random '#7f7f7f' '⚄'
icon RandomOn '#ffd21f' '⚄' black
icon Static '#7f7f7f' '■'
icon StaticOn '#ffd21f' '■' black
icon Disable '#7f7f7f' '∅'
icon DisableOn '#ffd21f' '∅' black
icon Help '#1f5faf' 'i'
convert -size 32x32 xc:none -fill '#800080' -draw 'roundrectangle 0,0 31,31 6,6' \
    -fill white -font /usr/share/fonts/truetype/dejavu/DejaVuSerif-BoldItalic.ttf -pointsize 24 -gravity center \
    -annotate +0+0 'Q' quillory.png
