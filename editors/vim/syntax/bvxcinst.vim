" Vim syntax file for bvxc instrument and sound-effect sources: definitions and
" instrument commands.
if exists('b:current_syntax')
  finish
endif

" Tokens are separated by blanks, tabs and commas: every other character belongs to
" the word, so that 'end' is not found in the one word 'end;x'.
syntax iskeyword 33-43,45-126,128-255

" A token that begins with ';' begins a comment.
syntax match bvxcInstComment /\%(^\|[ \t,]\)\zs;.*$/
syntax match bvxcInstNumber /\%(^\|[ \t,]\)\@<=\%(\$\x\+\%(\.\x\+\)\=\|%[01]\+\%(\.[01]\+\)\=\|-\=\d\+\%(\.\d\+\)\=\)\%([ \t,]\|$\)\@=/
syntax match bvxcInstBrace /[{}]/

" The instrument commands, long names and aliases.
syntax keyword bvxcInstCommand end e rest r waveform w volume v frequency f loop l
syntax keyword bvxcInstCommand endloop el noteoff n tuning t

highlight default link bvxcInstComment Comment
highlight default link bvxcInstNumber Number
highlight default link bvxcInstBrace Delimiter
highlight default link bvxcInstCommand Statement

let b:current_syntax = 'bvxcinst'
