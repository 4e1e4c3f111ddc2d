" Vim compiler file for bvxc: ":compiler bvxc" and ":make" run make, whose rules run
" bvxc --messages=gnu (as the examples' Makefile does), and read its records into the
" quickfix list: a place with a column or without one, a whole file, or the command
" line alone ("bvxc: error: ..."), each an error, a warning or a note.
if exists('current_compiler')
  finish
endif
let current_compiler = 'bvxc'

if exists(':CompilerSet') != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:cpo_save = &cpo
set cpo&vim

CompilerSet makeprg=make
" The records with a line come first: a whole-file pattern would take "FILE:LINE"
" for the file's name. make's directory lines keep the names of "make -C DIR" right.
CompilerSet errorformat=
      \%f:%l:%c:\ %trror:\ %m,
      \%f:%l:%c:\ %tarning:\ %m,
      \%f:%l:%c:\ %tote:\ %m,
      \%f:%l:\ %trror:\ %m,
      \%f:%l:\ %tarning:\ %m,
      \%f:%l:\ %tote:\ %m,
      \bvxc:\ %trror:\ %m,
      \bvxc:\ %tarning:\ %m,
      \bvxc:\ %tote:\ %m,
      \%f:\ %trror:\ %m,
      \%f:\ %tarning:\ %m,
      \%f:\ %tote:\ %m,
      \%D%*\\a[%*\\d]:\ Entering\ directory\ %*[`']%f',
      \%X%*\\a[%*\\d]:\ Leaving\ directory\ %*[`']%f',
      \%D%*\\a:\ Entering\ directory\ %*[`']%f',
      \%X%*\\a:\ Leaving\ directory\ %*[`']%f'

let &cpo = s:cpo_save
unlet s:cpo_save
