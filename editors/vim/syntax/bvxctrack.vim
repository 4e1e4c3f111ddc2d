" Vim syntax file for bvxc track sources: labels, blocks, track commands and notes.
if exists('b:current_syntax')
  finish
endif

" Tokens are separated by blanks, tabs and commas: every other character belongs to
" the word, so that the command 'c' is not found in the note 'c.5', nor 'end' in the
" one word 'end;x'.
syntax iskeyword 33-43,45-126,128-255

" A token that begins with ';' begins a comment.
syntax match bvxcTrackComment /\%(^\|[ \t,]\)\zs;.*$/
syntax match bvxcTrackLabel /^[ \t,]*\zs[^ \t,;{}]\S*\ze\%([ \t,]\+\d\+\)\=[ \t,]*\%(;.*\)\=$/
" A note is the first word of its line: a letter, '.', 's' or 'b', and the octave,
" which may be signed; the compiler passes over characters after the octave.
syntax match bvxcTrackNote /\%(^[ \t,]*\)\@<=[a-g][.sb][+-]\=\d\+/
syntax match bvxcTrackNumber /\%(^\|[ \t,]\)\@<=\%(\$\x\+\%(\.\x\+\)\=\|%[01]\+\%(\.[01]\+\)\=\|-\=\d\+\%(\.\d\+\)\=\)\%([ \t,]\|$\)\@=/
syntax match bvxcTrackBrace /[{}]/

" The track commands, long names and aliases.
syntax keyword bvxcTrackCommand using u priority pr pan p pitch pt loop l endloop el
syntax keyword bvxcTrackCommand sample smp sfx s call c return rt break b rest r wait w end e

highlight default link bvxcTrackComment Comment
highlight default link bvxcTrackLabel Function
highlight default link bvxcTrackNote Constant
highlight default link bvxcTrackNumber Number
highlight default link bvxcTrackBrace Delimiter
highlight default link bvxcTrackCommand Statement

let b:current_syntax = 'bvxctrack'
